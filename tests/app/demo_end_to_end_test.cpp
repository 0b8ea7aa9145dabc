// The bundled demo run by the program itself: it stores its computed values
// in its settings file, its window menu hides the buttons and the caption
// until a click, and a click on its first button leads through the strip
// wipe to the sunset, which flashes. The screenshots are compared with
// screens put together here from the demo's own picture files and the
// wipe's formula; the twinkling star and the captions, whose pixels come
// from the clock and the fonts, are passed over, and every caption is
// checked to show something.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "app/scene_screens.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
using test_tools::Differences;
using test_tools::Fill;
using test_tools::FrameAfter;
using test_tools::kAnyPixel;
using test_tools::kW;
using test_tools::kWhite;
using test_tools::MsAfter;
using test_tools::Paste;
using test_tools::Picture;
using test_tools::PngPixels;
using test_tools::Screen;

// A picture file of the demo, read with stb_image.
Picture Load(const stdfs::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* rgb = stbi_load(file.c_str(), &p.w, &p.h, &channels, 3);
  EXPECT_NE(rgb, nullptr) << file;
  if (!rgb) return p;
  for (int i = 0; i < p.w * p.h; ++i) {
    p.pixels.push_back(uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);
  }
  stbi_image_free(rgb);
  return p;
}

// Where the demo puts things (start.hsn, buttons.hbt, star.han and the
// captions' .hst files).
constexpr int kTitleX = 160, kTitleY = 56;
constexpr int kStarX = 452, kStarY = 22, kStarW = 64, kStarH = 64 + 4;  // it bobs 4 pixels down
constexpr int kButtonW = 200, kButtonH = 48, kButtonY = 250, kFlashX = 100, kShakeX = 340;
constexpr int kHoverMs = 250, kPressMs = 150;  // the first hover look, the pressed look
constexpr int kTitleCaptionY = 318, kTitleCaptionH = 128;
constexpr int kSunsetCaptionY = 10, kSunsetCaptionH = 60;
// The sheet's columns: normal, hover bright, hover soft, pressed.
enum Look { kNormal, kBright, kSoft, kPressed };

// How many pixels of [x, x + w) x [y, y + h) of the shot differ from the
// picture: a caption or a star drawn there makes many.
int Drawn(const std::vector<uint32_t>& shot, const Picture& under, int x, int y, int w, int h) {
  int n = 0;
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) n += shot[static_cast<size_t>(r) * kW + c] != under.At(c, r);
  }
  return n;
}

class DemoEndToEnd : public test_tools::EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // A copy, so that the files the demo writes stay out of the source tree.
    stdfs::copy(HESTREL_DEMO_GAME, dir_ / "demo", stdfs::copy_options::recursive);
  }
  Picture Demo(const char* name) { return Load(dir_ / "demo" / name); }

  // The title with the buttons' looks, or without the layers that the
  // hide-windows item hides; the star and the caption pass.
  Screen Title(Look flash, bool hidden = false) {
    Screen s = back_.pixels;
    Paste(s, title_, 0, 0, title_.w, title_.h, kTitleX, kTitleY);
    Fill(s, kStarX, kStarY, kStarW, kStarH, kAnyPixel);
    if (hidden) return s;
    const uint32_t key = buttons_.At(0, 0);
    Paste(s, buttons_, flash * kButtonW, 0, kButtonW, kButtonH, kFlashX, kButtonY, &key);
    Paste(s, buttons_, kNormal * kButtonW, kButtonH, kButtonW, kButtonH, kShakeX, kButtonY, &key);
    Fill(s, 0, kTitleCaptionY, kW, kTitleCaptionH, kAnyPixel);
    return s;
  }
  Screen Sunset() {
    Screen s = sunset_.pixels;
    Fill(s, 0, kSunsetCaptionY, kW, kSunsetCaptionH, kAnyPixel);
    return s;
  }

  Picture back_, title_, buttons_, sunset_;
};

TEST_F(DemoEndToEnd, AClickOnTheFirstButtonWipesToTheSunsetAndItFlashes) {
  back_ = Demo("back.gif");
  title_ = Demo("title.gif");
  buttons_ = Demo("buttons.gif");
  sunset_ = Demo("sunset.gif");
  ASSERT_EQ(back_.w * back_.h, kW * test_tools::kH);
  ASSERT_EQ(sunset_.w * sunset_.h, kW * test_tools::kH);
  ASSERT_EQ(buttons_.w, 4 * kButtonW);

  // The title fades in over frames 1 to 64 and the buttons wait from frame
  // 65. The click's press look runs out, the wait ends in the next frame and
  // in the one after that the script starts the strip wipe at step 8: its
  // level is 8 (j + 1) after frame start + j, 256 after start + 31. The
  // flash shows white from the frame after.
  const int title = 70, hideAt = 72, hidden = 75, pointAt = 80, pointed = 85, click = 90;
  ASSERT_LT(MsAfter(pointAt, pointed), kHoverMs) << "the first hover look still shows";
  const int start = FrameAfter(click, kPressMs) + 2;
  const int middle = start + 15, scene = start + 31, white = start + 32;
  const std::string input = (dir_ / "input.txt").string();
  std::ofstream(input) << hideAt << " menu 50024\n78 mouse down left\n79 mouse up left\n"
                       << pointAt << " mouse move 200 274\n"
                       << click << " mouse down left\n" << click + 1 << " mouse up left\n"
                       // Back to the title at a click, and cancel there ends the demo.
                       << start + 80 << " mouse down left\n" << start + 81 << " mouse up left\n"
                       << start + 150 << " key tap Space\n";
  std::vector<std::string> args = ShotsAt({title, hidden, pointed, click, middle, scene, white});
  args.insert(args.end(), {"--input", input, "--font", "synthetic"});
  ASSERT_EQ(Run(dir_ / "demo", args), 0) << stderr_;
  EXPECT_EQ(stderr_, "");

  EXPECT_EQ(Read(dir_ / "demo.INI"),
            "Game.Runs=1\r\nGame.Sum=5050\r\nGame.Title=Hestrel demo\r\nGame.Corner=0\r\nSystem.ScreenMode=0\r\n");
  struct Expectation {
    int frame;
    const char* what;
    Screen screen;
  };
  const std::vector<Expectation> want = {
      {title, "the title", Title(kNormal)},
      {hidden, "the buttons and the caption hidden", Title(kNormal, true)},
      {pointed, "the first button under the pointer", Title(kBright)},
      {click, "the first button pressed", Title(kPressed)},
      {middle, "the strips half open", test_tools::StripWipe(Title(kNormal), Sunset(), 128)},
      {scene, "the sunset", Sunset()},
      {white, "the flash", Screen(Sunset().size(), kWhite)},
  };
  for (const Expectation& e : want) {
    SCOPED_TRACE(std::string(e.what) + " after frame " + std::to_string(e.frame));
    EXPECT_EQ(Differences(Shot(e.frame), e.screen), "");
  }
  const std::vector<uint32_t> shot = PngPixels(Shot(title));
  EXPECT_GT(Drawn(shot, back_, 0, kTitleCaptionY, kW, kTitleCaptionH), 2000) << "the title's caption";
  EXPECT_GT(Drawn(shot, back_, kTitleX + title_.w, kStarY, kStarX + kStarW - kTitleX - title_.w, kStarH), 300)
      << "the star beside the title";
  EXPECT_EQ(Drawn(PngPixels(Shot(hidden)), back_, 0, kTitleCaptionY, kW, kTitleCaptionH), 0);
  EXPECT_GT(Drawn(PngPixels(Shot(scene)), sunset_, 0, kSunsetCaptionY, kW, kSunsetCaptionH), 2000)
      << "the sunset's caption";
}

}  // namespace
}  // namespace hestrel
