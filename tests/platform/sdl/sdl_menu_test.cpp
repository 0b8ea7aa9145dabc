// The SDL menu bar in a window on SDL's dummy video driver (software
// rendering, events pushed by hand), and the overlay font against the
// engine's menu texts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/menu_bar.h"
#include "platform/app/test_menu.h"
#include "platform/graphics/screen.h"
#include "platform/input/dik.h"
#include "platform/sdl/imgui_glue.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_menu.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::sdl {
namespace {

using namespace test_menu;

// The bar in a window on the dummy video driver.

constexpr uint32_t kStripPixel = 0xF0F0F0;
constexpr uint32_t kPicturePixel = 0x102030;

void Push(const SDL_Event& e) {
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

void PushKey(SDL_Scancode s, SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = s;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  Push(e);
}

void PushTap(SDL_Scancode s, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  PushKey(s, sym, true, mod);
  PushKey(s, sym, false, mod);
}

// Mouse events in drawing pixels: with no window id SDL does not rescale them.
void PushMotion(float x, float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(x);
  e.motion.y = static_cast<Sint32>(y);
  Push(e);
}

void PushButton(float x, float y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  Push(e);
}

void PushClick(std::pair<float, float> at) {
  PushMotion(at.first, at.second);
  PushButton(at.first, at.second, true);
  PushButton(at.first, at.second, false);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
}

class SdlMenu : public ::testing::Test {
 protected:
  SdlMenu() : scope_(MakeDummy()), p_(static_cast<SdlPlatform&>(scope_.get())) {}

  static std::unique_ptr<Platform> MakeDummy() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return MakeSdlPlatform();
  }

  void SetUp() override {
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << SDL_GetError();
    ASSERT_NE(Bar(), nullptr);
    ASSERT_TRUE(p_.window->Create("menu", 640, 480));
    ASSERT_NE(Window().Glue(), nullptr);
    Poll();
  }

  SdlMenuBar* Bar() { return dynamic_cast<SdlMenuBar*>(p_.menuBar.get()); }
  SdlWindow& Window() { return p_.sdlWindow(); }

  // Builds the test menu and takes its layout from the bar.
  void BuildMenu() {
    BuildTestMenu(*Bar());
    Bar()->RemovePlaceholder();
    Bar()->Redraw();
    ASSERT_NE(Bar()->Layout(), nullptr);
    layout_ = *Bar()->Layout();
  }
  std::pair<float, float> TopCentre(int top) {
    return Centre(layout_.tops[static_cast<size_t>(top)].box);
  }
  std::pair<float, float> ItemCentre(int top, int item) {
    return Centre(layout_.tops[static_cast<size_t>(top)].items[static_cast<size_t>(item)].box);
  }

  std::vector<WindowMessage> Poll() {
    std::vector<WindowMessage> out;
    p_.window->PollMessages(out);
    return out;
  }
  static std::vector<std::pair<WindowMessage::Kind, uint32_t>> Kinds(
      const std::vector<WindowMessage>& messages) {
    std::vector<std::pair<WindowMessage::Kind, uint32_t>> kinds;
    for (const WindowMessage& m : messages) kinds.emplace_back(m.kind, m.wParam);
    return kinds;
  }
  static std::vector<std::pair<WindowMessage::Kind, uint32_t>> Command(int id) {
    return {{WindowMessage::kCommand, static_cast<uint32_t>(id)}};
  }

  void PresentPicture() {
    const std::vector<uint32_t> picture(640 * 480, 0xFF000000u | kPicturePixel);
    p_.window->Present(picture.data(), 640, 480, 0, 0, 640, 480);
  }
  // A pixel of the renderer's output, in output pixels.
  uint32_t OutputPixel(int x, int y) {
    uint32_t pixel = 0;
    const SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(Window().Renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0x00FFFFFFu;
  }

  ScopedPlatform scope_;
  SdlPlatform& p_;
  MenuLayout layout_;
};

TEST_F(SdlMenu, WindowKeepsTheStripAboveTheGamePicture) {
  int width = 0, height = 0;
  SDL_GetWindowSize(Window().Handle(), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480 + kMenuStripHeight) << "the strip is there before the menu is built";
  EXPECT_EQ(Window().GameTop(), kMenuStripHeight);

  BuildMenu();
  PresentPicture();
  // The picture at 1:1 below the strip, the strip over the whole width above it.
  for (auto [x, y] : {std::pair{0, kMenuStripHeight}, {639, kMenuStripHeight + 479}}) {
    EXPECT_EQ(OutputPixel(x, y), kPicturePixel) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{639, 0}, {639, kMenuStripHeight - 1}, {0, 0}}) {
    EXPECT_EQ(OutputPixel(x, y), kStripPixel) << x << "," << y;
  }
  // Text is drawn on the strip: something in the first entry's box is dark.
  bool text = false;
  const MenuBox& file = layout_.tops[0].box;
  for (int y = 0; y < kMenuStripHeight && !text; ++y) {
    for (int x = static_cast<int>(file.x0); x < static_cast<int>(file.x1) && !text; ++x) {
      text = OutputPixel(x, y) != kStripPixel;
    }
  }
  EXPECT_TRUE(text) << "the entry's text";
  EXPECT_FALSE(Bar()->IsWanted()) << "never wanted in a window";
}

TEST_F(SdlMenu, MouseInTheGameIsRelativeToThePicture) {
  IInputSource& in = *p_.input;
  in.WarpMouse(100, 50);
  Poll();
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  EXPECT_EQ(wx, 100);
  EXPECT_EQ(wy, 50 + kMenuStripHeight) << "the pointer went below the strip";

  // The dummy driver gives no window the mouse's focus and has no desktop
  // of its own: with the window at the desktop's corner, the pointer's place
  // in the window is its place on the desktop too.
  SDL_SetWindowPosition(Window().Handle(), 0, 0);
  for (auto [y, gameY] : {std::pair{kMenuStripHeight + 5, 5}, {3, 3 - kMenuStripHeight}}) {
    SDL_WarpMouseInWindow(Window().Handle(), 10, y);
    Poll();
    int x = 0, got = 0;
    in.MousePosition(x, got);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(got, gameY) << "window " << y;
  }

  // A click on the strip, even where no entry is, never reaches the game.
  BuildMenu();
  PushButton(600, 5, true);
  PushButton(600, 5, false);
  EXPECT_TRUE(Poll().empty());
  EXPECT_FALSE(in.TakeMousePress(0));
  PushButton(600, kMenuStripHeight, true);
  PushButton(600, kMenuStripHeight, false);
  Poll();
  EXPECT_TRUE(in.TakeMousePress(0)) << "the picture's first row is the game's";
}

TEST_F(SdlMenu, ClicksChooseCommands) {
  BuildMenu();
  IInputSource& in = *p_.input;
  // View, then its first item.
  PushClick(TopCentre(1));
  PushClick(ItemCentre(1, 0));
  EXPECT_EQ(Kinds(Poll()), Command(kWindow));
  EXPECT_FALSE(in.TakeMousePress(0)) << "the clicks were the menu's";

  // A command on the bar is chosen by one click.
  PushClick(TopCentre(2));
  EXPECT_EQ(Kinds(Poll()), Command(kGo));

  // A greyed item chooses nothing; a click outside ends the menu, and is no game click.
  PushClick(TopCentre(1));
  PushClick(ItemCentre(1, 1));
  PushClick({300, 300});
  EXPECT_TRUE(Poll().empty());
  EXPECT_FALSE(in.TakeMousePress(0));

  // Events after the menu closed are the game's again.
  PushClick(TopCentre(0));
  PushClick(ItemCentre(0, 3));
  PushClick({300, 300});
  EXPECT_EQ(Kinds(Poll()), Command(kQuit));
  EXPECT_TRUE(in.TakeMousePress(0));

  // A close while the menu is down ends the menu and reaches the game.
  PushClick(TopCentre(0));
  PushQuit();
  EXPECT_EQ(Kinds(Poll()), (std::vector<std::pair<WindowMessage::Kind, uint32_t>>{
                               {WindowMessage::kClose, 0}}));
}

TEST_F(SdlMenu, KeysDriveTheMenuAndStayOutOfTheGame) {
  BuildMenu();
  IInputSource& in = *p_.input;
  struct Case {
    const char* name;
    std::function<void()> push;
    int command;  // -1: none
  };
  const Case cases[] = {
      {"Alt, Right, Enter, Enter",
       [] {
         PushTap(SDL_SCANCODE_LALT, SDLK_LALT);
         PushTap(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
         PushTap(SDL_SCANCODE_RETURN, SDLK_RETURN);
         PushTap(SDL_SCANCODE_RETURN, SDLK_RETURN);
       },
       kWindow},
      {"F10 and a letter on the bar",
       [] {
         PushTap(SDL_SCANCODE_F10, SDLK_F10);
         PushTap(SDL_SCANCODE_G, SDLK_g);
       },
       kGo},
      {"Alt held with a letter, then an item's letter",
       [] {
         PushKey(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
         PushTap(SDL_SCANCODE_F, SDLK_f, KMOD_LALT);
         PushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
         PushTap(SDL_SCANCODE_Q, SDLK_q);
       },
       kQuit},
      {"Escape twice leaves without a command",
       [] {
         PushTap(SDL_SCANCODE_F10, SDLK_F10);
         PushTap(SDL_SCANCODE_DOWN, SDLK_DOWN);
         PushTap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
         PushTap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
       },
       -1},
  };
  for (const Case& c : cases) {
    c.push();
    const std::vector<WindowMessage> got = Poll();
    if (c.command < 0) {
      EXPECT_TRUE(got.empty()) << c.name;
    } else {
      EXPECT_EQ(Kinds(got), Command(c.command)) << c.name;
    }
    const int g = DIK_A + 4, f = DIK_A + 3;
    for (int key : {DIK_RETURN, DIK_ESCAPE, DIK_RIGHT, DIK_DOWN, g, DIK_Q, f, DIK_F10}) {
      EXPECT_FALSE(in.TakeKeyPress(key)) << c.name << ": key " << key;
    }
  }

  // Alt with another key between its press and release opens nothing; the
  // keys are the game's. The quit ends a menu that opened by mistake.
  PushKey(SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT);
  PushTap(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
  PushQuit();
  Poll();
  EXPECT_TRUE(in.TakeKeyPress(DIK_X));
  EXPECT_TRUE(in.TakeKeyPress(DIK_LMENU));
}

TEST_F(SdlMenu, FullScreenShowsTheBarOverThePictureAtTheTopEdge) {
  BuildMenu();
  ASSERT_TRUE(p_.window->SetFullScreen(true));
  Poll();
  EXPECT_EQ(Window().GameTop(), 0) << "no strip in full screen";
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(Window().Renderer(), &lw, &lh);
  EXPECT_EQ(lw, 640);
  EXPECT_EQ(lh, 480);
  CDIBDraw screen;
  EXPECT_FALSE(Bar()->IsWanted());
  EXPECT_FALSE(screen.IsMenuBarWanted());
  PresentPicture();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(Window().Renderer(), &ow, &oh);
  EXPECT_EQ(OutputPixel(ow - 1, 1), kPicturePixel) << "the picture reaches the top";

  PushMotion(300, 0);
  Poll();
  EXPECT_TRUE(Bar()->IsWanted());
  EXPECT_TRUE(screen.IsMenuBarWanted());
  PresentPicture();
  EXPECT_EQ(OutputPixel(ow - 1, 1), kStripPixel) << "the bar over the picture";

  PushMotion(300, kMenuStripHeight - 1);
  Poll();
  EXPECT_TRUE(Bar()->IsWanted()) << "still on the bar";
  PushMotion(300, kMenuStripHeight + 40);
  Poll();
  EXPECT_FALSE(Bar()->IsWanted());
  EXPECT_FALSE(screen.IsMenuBarWanted());
  PresentPicture();
  EXPECT_EQ(OutputPixel(ow - 1, 1), kPicturePixel) << "gone when the pointer leaves";

  // A click at the top with the bar hidden is the game's; with it shown, the bar's.
  PushButton(TopCentre(1).first, 5, true);
  PushButton(TopCentre(1).first, 5, false);
  Poll();
  EXPECT_TRUE(p_.input->TakeMousePress(0));
  PushMotion(TopCentre(1).first, 0);
  PushClick(TopCentre(1));
  PushClick(ItemCentre(1, 0));
  EXPECT_EQ(Kinds(Poll()), Command(kWindow));
  EXPECT_FALSE(p_.input->TakeMousePress(0));
  EXPECT_FALSE(Bar()->IsWanted()) << "the pointer ended on the pop-up, below the bar";

  ASSERT_TRUE(p_.window->SetFullScreen(false));
  EXPECT_EQ(Window().GameTop(), kMenuStripHeight);
  SDL_RenderGetLogicalSize(Window().Renderer(), &lw, &lh);
  EXPECT_EQ(lh, 480 + kMenuStripHeight);
}

TEST_F(SdlMenu, FramesAreDrawnOnlyWhenWhatTheyShowChanged) {
  BuildMenu();
  PresentPicture();
  const std::vector<uint32_t> picture(640 * 480, 0xFF000000u | kPicturePixel);
  IWindow& w = *p_.window;
  auto present = [&](int x, int y, int width, int height) {
    w.Present(picture.data(), 640, 480, x, y, width, height);
  };
  // Each step starts with a marker colour all over the back buffer, which
  // the dummy driver keeps after a present: the step drew the window when
  // the marker is gone.
  struct Step {
    const char* name;
    std::function<void()> act;
    bool drawn;
  };
  const Step steps[] = {
      {"an unchanged frame", [] {}, false},
      {"a box of the picture", [&] { present(10, 10, 20, 20); }, true},
      {"the pointer onto an entry", [&] { PushMotion(TopCentre(0).first, 5); }, true},
      {"the pointer along the same entry", [&] { PushMotion(TopCentre(0).first + 1, 6); }, false},
      {"the pointer into the picture", [&] { PushMotion(300, 300); }, true},
      {"the pointer about the picture", [&] { PushMotion(320, 310); }, false},
      {"a command on the bar greyed", [&] { Bar()->Enable(kGo, false); }, true},
      {"a pop-up item's check mark", [&] { Bar()->Check(kFull, true); }, false},
      {"an expose",
       [&] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         e.window.windowID = SDL_GetWindowID(Window().Handle());
         Push(e);
       },
       true},
      {"the switch to full screen", [&] { w.SetFullScreen(true); }, true},
      {"an unchanged frame in full screen", [] {}, false},
      {"the pointer at the top edge", [&] { PushMotion(300, 0); }, true},
      {"the pointer off the bar", [&] { PushMotion(300, 200); }, true},
  };
  const uint32_t kMarker = 0xFF00FF;
  for (const Step& step : steps) {
    SDL_Renderer* renderer = Window().Renderer();
    SDL_SetRenderDrawColor(renderer, 0xFF, 0x00, 0xFF, 0xFF);
    SDL_RenderClear(renderer);
    step.act();
    Poll();
    present(0, 0, 0, 0);  // the frame's end: nothing of the picture changed
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    EXPECT_EQ(OutputPixel(ow - 1, oh - 1) != kMarker, step.drawn) << step.name;
  }
}

TEST_F(SdlMenu, OverlayFontTakesTheGlyphsOfTheTextsShown) {
  ImGuiGlue& glue = *Window().Glue();
  if (glue.FontFile().empty()) GTEST_SKIP() << "no Japanese font on this machine";
  const char32_t kCat = U'\u732B';  // in no menu text
  EXPECT_TRUE(glue.HasGlyph(U'A'));
  EXPECT_FALSE(glue.HasGlyph(kCat)) << "only what a text asks for";
  // A menu text with the character: the bar lays it out measured in the new atlas.
  BuildMenu();
  const float padding = layout_.tops[0].box.x1 - glue.TextWidth("File(F)");
  Bar()->InsertPopup(0, "\x94\x4C");  // the character in Shift-JIS
  const MenuLayout* layout = Bar()->Layout();
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(glue.HasGlyph(kCat));
  ASSERT_EQ(layout->tops[0].label.text, "\u732B");
  const float width = glue.TextWidth("\u732B");
  EXPECT_GT(width, glue.TextWidth("?")) << "its own glyph, not the stand-in";
  EXPECT_FLOAT_EQ(layout->tops[0].box.x1 - layout->tops[0].box.x0, width + padding)
      << "measured with the glyph";
}

TEST_F(SdlMenu, OverlayFontHoldsTheEngineMenuTexts) {
  if (Window().Glue()->FontFile().empty()) GTEST_SKIP() << "no Japanese font on this machine";
  HMenuBar menu;
  menu.Load(":Normal");
  menu.Build();
  const ImGuiGlue& glue = *Window().Glue();
  int checked = 0;
  std::function<void(const std::vector<MenuEntry>&)> check;
  check = [&](const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      for (char32_t c : SjisToUtf32(MenuModel::ShownText(e.text))) {
        EXPECT_TRUE(glue.HasGlyph(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
        ++checked;
      }
      check(e.items);
    }
  };
  check(Bar()->Bar());
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace hestrel::platform::sdl
