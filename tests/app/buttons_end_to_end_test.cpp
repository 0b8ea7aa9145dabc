// Buttons and an animated cell in a whole game run by the program itself:
// the pointer and the keys choose, the script writes every choice into the
// settings file, and the screenshots are compared pixel for pixel with
// screens put together here from the game's pictures, the animation's
// picture chosen by the headless clock's frame times.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "app/scene_screens.h"

namespace hestrel {
namespace {

using test_tools::Bmp24;
using test_tools::Differences;
using test_tools::FrameAfter;
using test_tools::kH;
using test_tools::kW;
using test_tools::MsAfter;
using test_tools::Paste;
using test_tools::Picture;
using test_tools::Screen;

// The background, the animation's two pictures and the sheet of button
// looks: 120 x 40 each, one row per button, its columns the looks. Every
// pixel tells its picture and place apart.
uint32_t Background(int x, int y) { return uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0x3F); }
uint32_t AnimationPixel(int frame, int x, int y) {
  return (frame == 0 ? 0xC00000u : 0x400000u) | uint32_t(x * 5) << 8 | uint32_t(y * 7 + frame * 3);
}
constexpr int kLookW = 120, kLookH = 40, kLooks = 6;
uint32_t SheetPixel(int x, int y) {
  const int look = y / kLookH * kLooks + x / kLookW;
  return uint32_t(40 + look * 11) << 16 | uint32_t((x % kLookW) * 2) << 8 | uint32_t((y % kLookH) * 6);
}

Picture Make(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  Picture p{w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.pixels.push_back(pixel(x, y));
  }
  return p;
}

// The animation: picture 0 for 70 ms, picture 1 for 50 ms, in a loop.
constexpr int kFirstMs = 70, kLoopMs = 120;
constexpr int kAnimX = 40, kAnimY = 40, kAnimW = 48, kAnimH = 32;
// Buttons 1 and 2 (push) and 3 (toggle) are at (300, 100 k); the sheet's
// row of a button holds normal, hover and pressed, and for the toggle then
// on-normal, on-hover and on-pressed. A press shows for 100 ms (@CWT 100).
constexpr int kButtonX = 300, kPressMs = 100;
enum Look { kNormal, kHover, kPressed, kOnNormal, kOnHover, kOnPressed };

class ButtonsEndToEnd : public test_tools::EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    Put("Show.HSK", "$GSS=\"start.hsn\"\r\n");
    Put("bg.bmp", Bmp24(kW, kH, Background));
    Put("f0.bmp", Bmp24(kAnimW, kAnimH, [](int x, int y) { return AnimationPixel(0, x, y); }));
    Put("f1.bmp", Bmp24(kAnimW, kAnimH, [](int x, int y) { return AnimationPixel(1, x, y); }));
    Put("looks.bmp", Bmp24(kLookW * kLooks, kLookH * 3, SheetPixel));
    Put("anim.han",
        "#CGN=2\r\n$CGF=\"f0.bmp\",\"f1.bmp\"\r\n#ALL=0,0,1,1\r\n"
        ":0\r\n@ADR 0,0,0\r\n@CWT 70\r\n@ADR 1,0,0\r\n@CWT 50\r\n@CJP \":0\"\r\n");
    // Animation n shows slot n, the sheet's look n % 6 of row n / 6; the
    // pressed looks wait before they end.
    std::string hbt =
        "#CGN=18\r\n$CGF=\"looks.bmp\"\r\n#DIV=0,0,0,0,120,40,6,3\r\n"
        "#BMN=1\r\n#BMN=2\r\n#BMS=3\r\n#BPS=1,300,100\r\n#BPS=2,300,200\r\n#BPS=3,300,300\r\n"
        "#BAB=1,120,40\r\n#BAB=2,120,40\r\n#BAB=3,120,40\r\n"
        "#BNP=1,-1,0,1,2\r\n#BNP=2,-1,6,7,8\r\n#BSP=3,-1,12,13,14,15,16,17\r\n"
        "#BNF=1,-1,2,-1,-1\r\n#BCP=-1\r\n#BOP=-1\r\n";
    for (int n = 0; n < 18; ++n) {
      const std::string number = std::to_string(n);
      hbt += ":" + number + "\r\n@ADR " + number + ",0,0\r\n";
      if (n % kLooks == kPressed || n % kLooks == kOnPressed) hbt += "@CWT 100\r\n";
      hbt += "@CED\r\n";
    }
    Put("buttons.hbt", hbt);
    Put("start.hsn",
        "@CDF #c\r\n@LLD 0,\"bg.bmp\"\r\n@LLP 1,40,40,\"anim.han\"\r\n@AHC 1,1\r\n@APT 1,0,0\r\n"
        "@LLD 2,\"buttons.hbt\"\r\n@LUD\r\n"
        "@BSW\r\n@CLS #c\r\n@FWN \"First\",#c\r\n@BSW\r\n@CLS #c\r\n@FWN \"Second\",#c\r\n"
        "@BSW\r\n@CLS #c\r\n@FWN \"Third\",#c\r\n@BSW\r\n@CLS #c\r\n@FWN \"Fourth\",#c\r\n@CED\r\n");
  }

  // The screen after frame k with the buttons' looks: the animation, started
  // in frame 1, shows the picture its waits have reached.
  Screen Expected(int k, std::array<Look, 3> looks) const {
    Screen s = test_tools::Whole(Background);
    const int picture = MsAfter(1, k) % kLoopMs < kFirstMs ? 0 : 1;
    Paste(s, picture == 0 ? f0_ : f1_, 0, 0, kAnimW, kAnimH, kAnimX, kAnimY);
    for (int b = 0; b < 3; ++b) {
      Paste(s, sheet_, looks[static_cast<size_t>(b)] * kLookW, b * kLookH, kLookW, kLookH, kButtonX, 100 * (b + 1));
    }
    return s;
  }

  const Picture f0_ = Make(kAnimW, kAnimH, [](int x, int y) { return AnimationPixel(0, x, y); });
  const Picture f1_ = Make(kAnimW, kAnimH, [](int x, int y) { return AnimationPixel(1, x, y); });
  const Picture sheet_ = Make(kLookW * kLooks, kLookH * 3, SheetPixel);
};

TEST_F(ButtonsEndToEnd, PointerAndKeysChooseAndTheScreenShowsEveryLook) {
  // The script reaches its first wait in frame 2. A decision ends the wait
  // in the frame after the press look has run out, and the script writes it
  // and waits again in the frame after that.
  const int toggleClick = 12, firstClick = 24, enter = 44;
  const int toggleReleased = FrameAfter(toggleClick, kPressMs) + 1;
  const int firstDone = FrameAfter(firstClick, kPressMs) + 1;
  const int secondDone = FrameAfter(enter, kPressMs) + 1;
  ASSERT_LT(toggleReleased, 20);
  ASSERT_LT(firstDone + 1, 40);
  ASSERT_LT(secondDone + 1, 60);
  const std::string input = (dir_ / "input.txt").string();
  std::ofstream(input) << "10 mouse move 310 310\n"  // onto the toggle
                       << toggleClick << " mouse down left\n" << toggleClick + 1 << " mouse up left\n"
                       << "20 mouse move 310 110\n"  // onto button 1
                       << firstClick << " mouse down left\n" << firstClick + 1 << " mouse up left\n"
                       << "40 key tap Down\n"  // button 1 leads down to button 2
                       << enter << " key tap Enter\n"
                       << "60 key tap Space\n"  // cancel
                       << "70 mouse move 20 450\n72 mouse down left\n73 mouse up left\n";

  // The frames around the animation's first two changes of picture.
  const int change1 = FrameAfter(1, kFirstMs), change2 = FrameAfter(1, kLoopMs);
  ASSERT_LT(change2, 10);
  struct Expectation {
    int frame;
    const char* what;
    std::array<Look, 3> looks;
  };
  const std::vector<Expectation> want = {
      {change1 - 1, "the first picture", {kNormal, kNormal, kNormal}},
      {change1, "the second picture", {kNormal, kNormal, kNormal}},
      {change2 - 1, "still the second picture", {kNormal, kNormal, kNormal}},
      {change2, "the first picture again", {kNormal, kNormal, kNormal}},
      {10, "the toggle under the pointer", {kNormal, kNormal, kHover}},
      // A toggle turns on as it is pressed.
      {toggleClick, "the toggle pressed", {kNormal, kNormal, kOnPressed}},
      {toggleReleased - 1, "still pressed", {kNormal, kNormal, kOnPressed}},
      {toggleReleased, "the toggle on, under the pointer", {kNormal, kNormal, kOnHover}},
      {20, "button 1 under the pointer", {kHover, kNormal, kOnNormal}},
      {firstClick, "button 1 pressed", {kPressed, kNormal, kOnNormal}},
      {firstDone, "the choice made: the wait is over", {kNormal, kNormal, kOnNormal}},
      {firstDone + 1, "the next wait, button 1 under the pointer", {kHover, kNormal, kOnNormal}},
      {40, "the focus moved down", {kNormal, kHover, kOnNormal}},
      {enter, "button 2 pressed by Enter", {kNormal, kPressed, kOnNormal}},
      {secondDone, "the second choice made", {kNormal, kNormal, kOnNormal}},
  };
  std::vector<int> frames;
  for (const Expectation& e : want) frames.push_back(e.frame);
  std::vector<std::string> args = ShotsAt(frames);
  args.insert(args.end(), {"--input", input});
  ASSERT_EQ(Run(dir_, args), 0) << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;
  EXPECT_EQ(stderr_.find("messagebox"), std::string::npos) << stderr_;

  // The toggle reports nothing; the buttons' numbers, cancel's -2 and the
  // click beside every button's -1 come in order, and the script has ended.
  EXPECT_EQ(Read(dir_ / "Show.INI"),
            "Game.First=1\r\nGame.Second=2\r\nGame.Third=-2\r\nGame.Fourth=-1\r\nSystem.ScreenMode=0\r\n");
  for (const Expectation& e : want) {
    SCOPED_TRACE(std::string(e.what) + " after frame " + std::to_string(e.frame));
    EXPECT_EQ(Differences(Shot(e.frame), Expected(e.frame, e.looks)), "");
  }
}

}  // namespace
}  // namespace hestrel
