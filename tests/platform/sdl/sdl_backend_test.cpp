// The SDL backend on SDL's dummy video driver (windows and renderers exist,
// nothing is shown), and the instance guard's sockets.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/dik.h"
#include "platform/sdl/instance_guard.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_menu.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"

// fontconfig loses a few bytes while it parses its own configuration inside
// FcInit; the leak checker of the sanitizer build is told to pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace hestrel::platform::sdl {
namespace {

// Both variables have to be set before MakeSdlPlatform runs, because SDL picks its drivers when it
// starts up. The last argument 1 overwrites what the caller's environment holds, so a real display
// or sound card is left alone.
std::unique_ptr<SdlPlatform> MakeDummySdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return MakeSdlPlatform();
}

// Queues the event without handling it; the backend sees it at the next Poll. The window id
// matters, since the backend must tell its own window from others. SDL_PushEvent copies the event,
// so the local variable may go out of scope.
void PushWindowEvent(Uint8 event, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = windowId;
  SDL_PushEvent(&e);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Fills in the scancode but leaves the key symbol at zero, so these tests hold only while the
// backend works from scancodes.
void PushKey(SDL_Scancode s, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = s;
  SDL_PushEvent(&e);
}

// A click in the game picture, clear of the menu bar's strip.
void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = 10;
  e.button.y = kMenuStripHeight + 100;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Builds a fresh platform and a 640 by 480 window for each test. Tests push SDL events, call Poll
// to let the backend work through them, then look at the messages, the input state or the drawn
// pixels.
class SdlBackend : public ::testing::Test {
 protected:
  SdlBackend() : scope_(MakeDummySdl()), p_(static_cast<SdlPlatform&>(scope_.get())) {}

  void SetUp() override {
    // An ASSERT that fails in SetUp keeps the test body from running, so the tests may take an
    // initialised video driver and a created window for granted.
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << SDL_GetError();
    // "テスト"
    ASSERT_TRUE(p_.window->Create("\x83\x65\x83\x58\x83\x67", 640, 480));
    // Without this, events from creating the window could turn up in the first list of messages a
    // test compares.
    Poll();  // what SDL reports about the new window itself
  }

  // Besides returning the messages, polling is what brings pushed key and button events into the
  // input source, so tests call it before they ask about input even when they drop the result.
  std::vector<WindowMessage> Poll() {
    std::vector<WindowMessage> out;
    p_.window->PollMessages(out);
    return out;
  }
  Uint32 WindowId() { return SDL_GetWindowID(p_.sdlWindow().Handle()); }
  // The dummy driver renders in software, so the back buffer still holds
  // the last frame after a present. x and y are game pixels.
  uint32_t PixelAt(int x, int y) {
    // Game row 0 lies GameTop rows down in the window, hence the shift of y. The pitch of 4 is one
    // ARGB pixel, and the mask drops the alpha byte so that colours compare as plain RGB.
    uint32_t pixel = 0;
    const SDL_Rect r{x, y + p_.sdlWindow().GameTop(), 1, 1};
    SDL_RenderReadPixels(p_.sdlWindow().Renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0x00FFFFFFu;
  }

  // Declared before p_ because p_ refers to the platform held here; members are initialised in the
  // order of declaration.
  ScopedPlatform scope_;
  SdlPlatform& p_;
};

TEST_F(SdlBackend, WindowPresentsPicturesAndSwitchesFullScreen) {
  IWindow& w = *p_.window;
  EXPECT_TRUE(w.Exists());
  // SDL titles are UTF-8, while SetUp passed the same text in another encoding, so this also
  // checks the conversion in Create.
  EXPECT_STREQ(SDL_GetWindowTitle(p_.sdlWindow().Handle()), "テスト");
  int width = 0, height = 0;
  SDL_GetWindowSize(p_.sdlWindow().Handle(), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480 + kMenuStripHeight) << "the menu bar's strip above the picture";

  // The second picture tells every pixel apart and has alpha 0, which the window ignores.
  auto second = [](int x, int y) { return static_cast<uint32_t>(x << 12 | y); };
  // x is at most 639 and y at most 479, so y stays below bit 12 and the largest value is 0x27F1DF.
  // Pixels therefore never share a value and the top byte is 0. For example, pixel (10, 20) is 10
  // * 4096 + 20 = 0xA014.
  std::vector<uint32_t> first(640 * 480, 0xFF102030u), secondPicture(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) secondPicture[y * 640 + x] = second(x, y);
  }
  // The last four arguments are the left, top, width and height of the part to update, here the
  // whole picture, which gives a known background for the partial update below.
  w.Present(first.data(), 640, 480, 0, 0, 640, 480);
  EXPECT_EQ(PixelAt(0, 0), 0x102030u);
  EXPECT_EQ(PixelAt(639, 479), 0x102030u);
  // Only the rectangle changes, whatever the rest of the new picture holds.
  w.Present(secondPicture.data(), 640, 480, 10, 20, 30, 40);
  // The rectangle starts at (10, 20) and is 30 by 40, so its last pixel is (10 + 30 - 1, 20 + 40 -
  // 1) = (39, 59). The loop below probes one pixel beyond each of its four sides, and a far
  // corner.
  EXPECT_EQ(PixelAt(10, 20), second(10, 20));
  EXPECT_EQ(PixelAt(39, 59), second(39, 59));
  for (auto [x, y] : {std::pair{9, 20}, {40, 20}, {10, 19}, {10, 60}, {0, 0}}) {
    EXPECT_EQ(PixelAt(x, y), 0x102030u) << x << "," << y;
  }

  EXPECT_TRUE(w.SetFullScreen(true));
  EXPECT_TRUE(w.IsFullScreen());
  EXPECT_TRUE(SDL_GetWindowFlags(p_.sdlWindow().Handle()) & SDL_WINDOW_FULLSCREEN);
  EXPECT_TRUE(w.SetFullScreen(false));
  EXPECT_FALSE(w.IsFullScreen());
  // Full screen goes on again so that the check after Destroy has a state other than the windowed
  // one to find.
  EXPECT_TRUE(w.SetFullScreen(true));
  testing::internal::CaptureStderr();
  w.Raise();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "hestrel: raised by a second start\n");
  w.Destroy();
  EXPECT_FALSE(w.Exists());
  EXPECT_TRUE(w.IsFullScreen()) << "the last state outlives the window";
  w.Present(first.data(), 640, 480, 0, 0, 640, 480);  // harmless without a window
  // Polling must also cope with having no window, including any events left over from the
  // destroyed one.
  Poll();
}

// Runs a table of events against the messages they should give. The lambdas capture nothing, so
// they fit a plain function pointer and get the window id as an argument. An empty expected list
// means the event is swallowed without a message.
TEST_F(SdlBackend, EventsBecomeWindowMessages) {
  struct Case {
    const char* name;
    void (*push)(Uint32 id);
    std::vector<std::pair<WindowMessage::Kind, uint32_t>> expected;
  };
  // Quit and close events both give kClose, while the two signals give kQuit. The signal rows need
  // the platform's handlers in place, since the default action of either signal would end the test
  // process.
  const Case cases[] = {
      {"quit", [](Uint32) { PushQuit(); }, {{WindowMessage::kClose, 0}}},
      {"close", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_CLOSE, id); },
       {{WindowMessage::kClose, 0}}},
      {"close of another window", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_CLOSE, id + 7); },
       {}},
      {"minimised", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED, id); },
       {{WindowMessage::kSize, kSizeMinimised}}},
      {"restored", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_RESTORED, id); },
       {{WindowMessage::kSize, kSizeRestored}}},
      {"maximised", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED, id); },
       {{WindowMessage::kSize, kSizeMaximised}}},
      {"exposed", [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED, id); }, {}},
      {"SIGTERM", [](Uint32) { std::raise(SIGTERM); }, {{WindowMessage::kQuit, 0}}},
      {"SIGINT", [](Uint32) { std::raise(SIGINT); }, {{WindowMessage::kQuit, 0}}},
  };
  for (const Case& c : cases) {
    // std::raise returns after the handler has run, so a signal is already noted when Poll is
    // called, just like a queued event.
    c.push(WindowId());
    std::vector<std::pair<WindowMessage::Kind, uint32_t>> got;
    for (const WindowMessage& m : Poll()) got.emplace_back(m.kind, m.wParam);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_TRUE(Poll().empty()) << c.name << ": reported once";
  }
}

// Two views of a key are checked: IsKeyDown follows the current state, while TakeKeyPress reports
// a press once and clears it.
TEST_F(SdlBackend, KeysAndButtonsAreLatchedUntilTaken) {
  IInputSource& in = *p_.input;
  PushKey(SDL_SCANCODE_KP_8, true);
  Poll();
  EXPECT_TRUE(in.IsKeyDown(DIK_NUMPAD8));
  EXPECT_TRUE(in.TakeKeyPress(DIK_NUMPAD8));
  EXPECT_FALSE(in.TakeKeyPress(DIK_NUMPAD8));
  // The first press was taken above, so a repeat that counted as a press would show up here as a
  // second one.
  PushKey(SDL_SCANCODE_KP_8, true, /*repeat=*/true);
  Poll();
  EXPECT_FALSE(in.TakeKeyPress(DIK_NUMPAD8)) << "key repeat is no press";
  PushKey(SDL_SCANCODE_KP_8, false);
  Poll();
  EXPECT_FALSE(in.IsKeyDown(DIK_NUMPAD8));

  // A tap between two polls is still seen, and Enter is not keypad Enter.
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  PushKey(SDL_SCANCODE_KP_ENTER, false);
  Poll();
  EXPECT_FALSE(in.IsKeyDown(DIK_NUMPADENTER));
  EXPECT_FALSE(in.TakeKeyPress(DIK_RETURN));
  EXPECT_TRUE(in.TakeKeyPress(DIK_NUMPADENTER));

  // The game's indices are 0 left, 1 right, 2 middle, which is not SDL's order of left, middle,
  // right. Right stays held and middle is tapped, so both the state and the latched press are
  // covered.
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_MIDDLE, false);
  Poll();
  EXPECT_TRUE(in.IsMouseDown(1));
  EXPECT_FALSE(in.IsMouseDown(0));
  EXPECT_TRUE(in.TakeMousePress(1));
  EXPECT_FALSE(in.TakeMousePress(1));
  EXPECT_TRUE(in.TakeMousePress(2));
  EXPECT_FALSE(in.TakeMousePress(0));

  for (int code = 0; code < 6; ++code) EXPECT_FALSE(in.IsJoystickDown(code)) << "no joystick";

  // Keys held when the window loses the focus are forgotten: their release
  // goes to another window.
  PushKey(SDL_SCANCODE_X, true);
  PushButton(SDL_BUTTON_LEFT, true);
  // The loss of focus is queued behind the presses, so one Poll first records them and then has to
  // clear both the held state and the presses not yet taken.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, WindowId());
  Poll();
  EXPECT_FALSE(in.IsKeyDown(DIK_X));
  EXPECT_FALSE(in.TakeKeyPress(DIK_X));
  EXPECT_FALSE(in.IsMouseDown(0));
}

// The codes are written as numbers, not DIK names, so a wrong constant in the header cannot hide a
// wrong mapping. Caps Lock is the case of a key without a mapping, which gives 0.
TEST(SdlKeyMap, ScancodesMapToDirectInputCodes) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_P, 0x19},      {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_L, 0x26},      {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_X, 0x2D},
      {SDL_SCANCODE_M, 0x32},      {SDL_SCANCODE_F10, 0x44},    {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_KP_7, 0x47},   {SDL_SCANCODE_KP_0, 0x52},   {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_DOWN, 0xD0},
      {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_CAPSLOCK, 0},
  };
  for (auto [scancode, dik] : cases) {
    EXPECT_EQ(DikFromScancode(scancode), dik) << SDL_GetScancodeName(scancode);
  }
}

// Full screen is used because there the window is larger than the picture, so game pixels and
// window pixels differ and a missing conversion shows.
TEST_F(SdlBackend, WarpAndMousePositionUseGamePixelsInFullScreen) {
  ASSERT_TRUE(p_.window->SetFullScreen(true));
  Poll();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(p_.sdlWindow().Handle(), &ww, &wh);
  // At a width of 640 the scaled and unscaled positions could be the same, and the last check of
  // this test would prove nothing.
  ASSERT_GT(ww, 640) << "the dummy display is larger than the game";
  p_.input->WarpMouse(100, 50);
  Poll();
  int x = 0, y = 0;
  p_.input->MousePosition(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  // The pointer itself went to the scaled place in the window.
  float lx = 0, ly = 0;
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  // Converts SDL's own pointer position back to game pixels. Window positions are whole pixels, so
  // rounding may move the result a little, hence the tolerance of 1.
  SDL_RenderWindowToLogical(p_.sdlWindow().Renderer(), wx, wy, &lx, &ly);
  EXPECT_NEAR(lx, 100, 1);
  EXPECT_NEAR(ly, 50, 1);
  // Rules out a warp that passed the game's x straight to SDL. At a scale of 2 with no side
  // borders, for example, x would be 200.
  EXPECT_NE(wx, 100);
}

// Show does not return until the box is answered, so the answering event is queued before the
// call. Enter takes the default button, Escape takes No, or OK where that is the sole button, and
// quit takes the default, which is Yes in the last row.
TEST_F(SdlBackend, MessageBoxInTheWindowAnswersKeysAndCloses) {
  struct Case {
    const char* name;
    MbButtons buttons;
    int defaultButton;
    void (*push)(Uint32 id);
    MbResult expected;
  };
  // Pushes the key down without a release, so the key is still held when the box closes. The
  // checks after Show depend on that.
  auto enter = [](Uint32) { PushKey(SDL_SCANCODE_RETURN, true); };
  auto escape = [](Uint32) { PushKey(SDL_SCANCODE_ESCAPE, true); };
  const Case cases[] = {
      {"Enter, Yes default", MbButtons::kYesNo, 0, enter, MbResult::kYes},
      {"Enter, No default", MbButtons::kYesNo, 1, enter, MbResult::kNo},
      {"Escape, Yes default", MbButtons::kYesNo, 0, escape, MbResult::kNo},
      {"Escape, OK box", MbButtons::kOk, 0, escape, MbResult::kOk},
      {"close, No default", MbButtons::kYesNo, 1,
       [](Uint32 id) { PushWindowEvent(SDL_WINDOWEVENT_CLOSE, id); }, MbResult::kNo},
      {"quit, Yes default", MbButtons::kYesNo, 0, [](Uint32) { PushQuit(); }, MbResult::kYes},
  };
  IInputSource& in = *p_.input;
  for (const Case& c : cases) {
    c.push(WindowId());
    MbFlags flags;
    // An index into the buttons from the left of the pair: 0 is Yes and 1 is No in a Yes/No box.
    flags.defaultButton = c.defaultButton;
    // "終了しますか？"
    EXPECT_EQ(p_.messageBox->Show("\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48",
                                  "hestrel", c.buttons, flags),
              c.expected)
        << c.name;
    EXPECT_TRUE(Poll().empty()) << c.name << ": the close went to the box, not the game";
    // The key that answered the box must not reach the game as well, or the Enter that closed a
    // question would also confirm something behind it.
    EXPECT_FALSE(in.TakeKeyPress(DIK_RETURN)) << c.name;
    EXPECT_FALSE(in.TakeKeyPress(DIK_ESCAPE)) << c.name;
    EXPECT_FALSE(in.IsKeyDown(DIK_RETURN)) << c.name << ": still held, but not new";
    EXPECT_FALSE(in.IsKeyDown(DIK_ESCAPE)) << c.name;
    // Releases both keys whichever one was pushed, so the next row starts with a fresh press;
    // releasing a key that is not down has to be harmless.
    PushKey(SDL_SCANCODE_RETURN, false);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Poll();
  }
  // Once released, the key works for the game again.
  PushKey(SDL_SCANCODE_RETURN, true);
  Poll();
  EXPECT_TRUE(in.IsKeyDown(DIK_RETURN));
  EXPECT_TRUE(in.TakeKeyPress(DIK_RETURN));
}

// Checks both directions for each pair, so DikName must return exactly the spelling listed here,
// while DikFromName accepts any case.
TEST(DikNames, RoundTripAndIgnoreCase) {
  const std::pair<const char*, int> names[] = {
      {"Escape", DIK_ESCAPE},   {"Enter", DIK_RETURN},     {"NumpadEnter", DIK_NUMPADENTER},
      {"Space", DIK_SPACE},     {"Up", DIK_UP},            {"Down", DIK_DOWN},
      {"Left", DIK_LEFT},       {"Right", DIK_RIGHT},      {"Numpad8", DIK_NUMPAD8},
      {"Numpad2", DIK_NUMPAD2}, {"Numpad4", DIK_NUMPAD4},  {"Numpad6", DIK_NUMPAD6},
      {"Decimal", DIK_DECIMAL}, {"X", DIK_X},              {"Z", DIK_Z},
      {"LCtrl", DIK_LCONTROL},  {"RCtrl", DIK_RCONTROL},
  };
  for (auto [name, code] : names) {
    EXPECT_EQ(DikFromName(name), code) << name;
    EXPECT_STREQ(DikName(code), name);
  }
  EXPECT_EQ(DikFromName("numpadENTER"), 0x9C);
  EXPECT_EQ(DikFromName("lctrl"), 0x1D);
  // An unknown or empty name gives -1, unlike DikFromScancode, which gives 0 for a key it does not
  // map.
  EXPECT_EQ(DikFromName("Return"), -1);
  EXPECT_EQ(DikFromName(""), -1);
  EXPECT_EQ(DikName(0x1E), nullptr);  // A has no name in the input files
}

// A key of its own for each run, so runs side by side do not meet.
std::string UniqueKey(const std::string& program) {
  // A key is a folder, a newline and a program name. The process id goes into the program part, so
  // the folder stays a real one.
  return "/tmp\n" + program + "-" + std::to_string(getpid());
}

// The abstract address of a socket name; returns its length.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr) {
  // A zero first byte in sun_path puts the name in Linux's abstract namespace, so there is no file
  // to clean up. The returned length ends right after the name, because every byte within the
  // length is part of an abstract name and trailing zeros would make a different one. The name has
  // to fit in sun_path behind that first byte.
  addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Sends bytes to a socket name the way any local process could.
bool SendTo(const std::string& name, const std::string& bytes) {
  sockaddr_un addr;
  const socklen_t len = AbstractAddress(name, addr);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Empty bytes make a connection that closes without sending, which still counts as success. A
  // short send counts as failure, so a true result means the whole text was handed over.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  if (ok && !bytes.empty()) ok = send(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
  close(fd);
  return ok;
}

// A failed Acquire has a side effect: it leaves a raise request with the holder of the key.
// TakeRaiseRequest hands that out once and then answers false until another start is tried.
TEST(InstanceGuard, SecondAcquireFailsAndRaisesTheFirstOnce) {
  const std::string key = UniqueKey("Block.exe");
  SocketInstanceGuard first, second, other;
  EXPECT_TRUE(first.Acquire(key));
  EXPECT_FALSE(first.TakeRaiseRequest());
  EXPECT_FALSE(second.Acquire(key));
  EXPECT_TRUE(first.TakeRaiseRequest());
  EXPECT_FALSE(first.TakeRaiseRequest());

  EXPECT_TRUE(other.Acquire(UniqueKey("Other.exe")));
  EXPECT_FALSE(first.TakeRaiseRequest()) << "another key is another game";
  EXPECT_FALSE(second.TakeRaiseRequest());

  // Releasing frees the name at once, and a guard whose earlier Acquire failed can be used to try
  // again.
  first.Release();
  EXPECT_TRUE(second.Acquire(key));
}

TEST(InstanceGuard, OnlyTheExactRequestCounts) {
  const std::string key = UniqueKey("Block.exe");
  SocketInstanceGuard guard;
  ASSERT_TRUE(guard.Acquire(key));
  // The near misses cover a missing newline, the wrong case, a doubled request and an extra
  // newline, so a match on just the start of the text would fail here. The empty text is a
  // connection that sends nothing.
  for (const char* bytes : {"hello", "", "raise", "RAISE\n", "raise\nraise\n", "raise\n\n"}) {
    ASSERT_TRUE(SendTo(InstanceSocketName(key), bytes));
    EXPECT_FALSE(guard.TakeRaiseRequest()) << '"' << bytes << '"';
  }
  // Two connections wait before the guard looks. One call has to get past the bad one to find the
  // good one, and must leave nothing behind for the next call.
  ASSERT_TRUE(SendTo(InstanceSocketName(key), "hello"));
  ASSERT_TRUE(SendTo(InstanceSocketName(key), "raise\n"));
  EXPECT_TRUE(guard.TakeRaiseRequest()) << "a good request among bad ones";
  EXPECT_FALSE(guard.TakeRaiseRequest());
}

// The folder part of the key is resolved before the name is made, so a symbolic link or a "/./" in
// the path leads to the same name and two starts of one game meet. The program name stays part of
// it, and a folder that does not exist still gets a name of its own.
TEST(InstanceGuard, NameFollowsTheRealFolderAndTheProgram) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("hestrel-guard-" + std::to_string(getpid()));
  fs::create_directories(dir / "game");
  fs::create_directory_symlink(dir / "game", dir / "link");
  const std::string real = (dir / "game").string();
  const std::string name = InstanceSocketName(real + "\nBlock.exe");
  EXPECT_EQ(name.rfind("hestrel-", 0), 0u) << name;
  EXPECT_EQ(InstanceSocketName((dir / "link").string() + "\nBlock.exe"), name);
  EXPECT_EQ(InstanceSocketName(real + "/./\nBlock.exe"), name);
  EXPECT_NE(InstanceSocketName(real + "\nOther.exe"), name);
  EXPECT_NE(InstanceSocketName((dir / "missing").string() + "\nBlock.exe"), name);
  fs::remove_all(dir);
}

// Runs body in a child process and returns its exit status.
template <typename Body>
int InChild(Body body) {
  // The child leaves through _exit, so it does not run the test program's exit handlers or flush
  // output buffers copied from the parent. Locals of body are destroyed before that, when it
  // returns. A child ended by a signal gives -1, which no expected status matches.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceGuard, WorksAcrossProcesses) {
  const std::string key = UniqueKey("Block.exe");
  SocketInstanceGuard guard;
  ASSERT_TRUE(guard.Acquire(key));
  // The child returns 0 when Acquire fails, which is the wanted outcome while the parent holds the
  // key.
  EXPECT_EQ(InChild([&] {
              SocketInstanceGuard second;
              return second.Acquire(key) ? 1 : 0;
            }),
            0);
  EXPECT_TRUE(guard.TakeRaiseRequest());

  // A copy that dies without releasing leaves the game free.
  const std::string other = UniqueKey("Crash.exe");
  EXPECT_EQ(InChild([&] {
              // Allocated and not deleted, so no destructor runs and the name is freed just by the
              // kernel closing the socket when the child ends. A local guard would be destroyed on
              // return and would not stand for a crash.
              auto* leaked = new SocketInstanceGuard;
              return leaked->Acquire(other) ? 0 : 1;
            }),
            0);
  SocketInstanceGuard after;
  EXPECT_TRUE(after.Acquire(other));

  // Stands after the checks that any user can run, since GTEST_SKIP leaves the test at this point.
  if (getuid() != 0) GTEST_SKIP() << "another user's request needs root to make";
  const std::string name = InstanceSocketName(key);
  EXPECT_EQ(InChild([&] {
              // The change of user affects the child alone. Status 0 shows that the request was
              // really sent, so the false below means the guard turned it down, not that it never
              // arrived.
              if (setuid(65534) != 0) return 2;
              return SendTo(name, "raise\n") ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(guard.TakeRaiseRequest()) << "a request from another user is ignored";
}

// Acquire returns true here although the name is not ours: a stranger holding it must not keep the
// game from starting. The guard then prints a notice, has no requests to report and sends the
// holder nothing.
TEST(InstanceGuard, NameHeldByAnotherUserStartsWithoutTheGuard) {
  if (getuid() != 0) GTEST_SKIP() << "another user's holder needs root to make";
  const std::string key = UniqueKey("Taken.exe");
  sockaddr_un addr;
  const socklen_t len = AbstractAddress(InstanceSocketName(key), addr);
  // With a listener the connection can be made and the guard has to notice whose it is; with a
  // bare bind the connection is refused. Both must end the same way.
  for (bool listens : {true, false}) {
    SCOPED_TRACE(listens ? "the other user listens" : "the other user only binds");
    // Two pipes keep the processes in step: ready tells the parent that the name is taken, and
    // done tells the child that Acquire is over and it may count what arrived.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // Takes our name as another user, then reports whether anything was
      // sent to it: 0 nothing, 1 bytes arrived.
      if (setuid(65534) != 0) _exit(2);
      // Non-blocking, so the accept loop below ends once no connection is waiting instead of
      // hanging.
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) _exit(3);
      if (listens && listen(fd, 8) != 0) _exit(4);
      char c = 0;
      // The order matters: the child reports that it is bound, then blocks until the parent has
      // finished with the guard. Statuses 2 to 5 mark failed setup steps, apart from the results 0
      // and 1.
      if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(5);
      bool sent = false;
      for (int peer; listens && (peer = accept(fd, nullptr, nullptr)) >= 0; close(peer)) {
        char buffer[16];
        // A connection without data is allowed: recv then gives 0 or, because of MSG_DONTWAIT, -1
        // at once, and neither counts as sent.
        sent |= recv(peer, buffer, sizeof buffer, MSG_DONTWAIT) > 0;
      }
      _exit(sent ? 1 : 0);
    }
    char c = 0;
    // Waits for the child's byte, so that Acquire cannot run before the other user holds the name.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    testing::internal::CaptureStderr();
    SocketInstanceGuard guard;
    EXPECT_TRUE(guard.Acquire(key)) << "the game starts";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "hestrel: the single-instance name is held by another user's process (or one "
              "that does not answer); starting without the guard\n");
    EXPECT_FALSE(guard.TakeRaiseRequest());
    // Lets the child go on; it has to come after Acquire, or the child could count its connections
    // too early.
    EXPECT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the other user's process is not asked to come to the front (status " << status << ")";
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  }
}

}  // namespace
}  // namespace hestrel::platform::sdl
