// Scene changes, flashes, shakes and the hide-windows click wait in whole
// games run by the program itself. The screenshots are compared pixel for
// pixel with screens worked out here from the two pictures the test writes
// and the effects' formulas, frame by frame: the script runs its lines in
// frame 1, and an effect of n frames started in frame f is drawn after
// frames f to f + n - 1, the script going on in frame f + n.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "app/scene_screens.h"
#include "layers/pattern_rig.h"

namespace hestrel {
namespace {

using pattern_rig::Lcg;
using test_tools::Bmp24;
using test_tools::Converging;
using test_tools::CopyBlock;
using test_tools::CrossFade;
using test_tools::Differences;
using test_tools::Dissolve;
using test_tools::kH;
using test_tools::kW;
using test_tools::kWhite;
using test_tools::Screen;
using test_tools::StripWipe;
using test_tools::Whole;

// Two pictures whose neighbouring pixels differ, so a piece drawn one pixel
// off shows.
uint32_t PixelA(int x, int y) { return uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x + y) & 0xFF); }
uint32_t PixelB(int x, int y) {
  return uint32_t((y * 5 + 40) & 0xFF) << 16 | uint32_t((x * 2) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
}

class ScreenEffectsEndToEnd : public test_tools::EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    Put("A.bmp", Bmp24(kW, kH, PixelA));
    Put("B.bmp", Bmp24(kW, kH, PixelB));
    Put("Show.HSK", "$GSS=\"start.hsn\"\r\n");
  }
};

TEST_F(ScreenEffectsEndToEnd, TransitionsFlashShakeAndHiddenLayersShowFrameByFrame) {
  Put("start.hsn",
      "@LLD 0,\"A.bmp\"\r\n@LUD\r\n"                          // frame 1: a cut
      "@LUT 46,16\r\n@LLD 0,\"B.bmp\"\r\n@LUD\r\n"            // 2-17: levels 16, 32, ..., 256
      "@LUT 60,64\r\n@LLD 0,\"A.bmp\"\r\n@LUD\r\n"            // 18-21: 64, 128, 192, 256
      "@LUT 47,64\r\n@LLD 0,\"B.bmp\"\r\n@LUD\r\n"            // 22-25
      "@LUT 12,64\r\n@LLD 0,\"A.bmp\"\r\n@LUD\r\n"            // 26-29
      "@LEF 2,8\r\n"                                          // 30-61: steps 1 to 32
      "@LEF 5,32\r\n"                                         // 62-69: steps 4, 8, ..., 32
      "@LUT 0,255\r\n@LLP 1,100,100,\"<200*120:00FF00>\"\r\n@LSH 1\r\n@LUD\r\n"  // 70: a cut
      "@CWT 3000\r\n@CED\r\n");
  const std::string input = (dir_ / "input.txt").string();
  std::ofstream(input) << "80 command 50024\n90 mouse down left\n91 mouse up left\n";
  const std::vector<int> frames = {1,  5,  9,  17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 42,
                                   43, 47, 48, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 85, 95};
  std::vector<std::string> args = ShotsAt(frames);
  args.insert(args.end(), {"--input", input});
  ASSERT_EQ(Run(dir_, args), 0) << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;
  EXPECT_EQ(stderr_.find("messagebox"), std::string::npos) << stderr_;

  const Screen a = Whole(PixelA), b = Whole(PixelB);
  struct Expectation {
    int frame;
    const char* what;
    Screen screen;
  };
  std::vector<Expectation> want = {
      {1, "the first picture", a},
      {5, "cross-fade at 64", CrossFade(a, b, 64)},
      {9, "cross-fade at 128", CrossFade(a, b, 128)},
      {17, "cross-fade done", b},
      {19, "strips at 128", StripWipe(b, a, 128)},
      {20, "strips at 192", StripWipe(b, a, 192)},
      {21, "strips done", a},
  };
  // The table the converging patterns build on their first use: the
  // generator from state 0, the low bytes of 256 values. The dissolve goes
  // on from there.
  Lcg random{0};
  std::array<int, 256> table{};
  for (int& t : table) t = random.Next() & 255;
  for (int k = 1; k <= 3; ++k) {
    want.push_back({21 + k, "converging", Converging(a, b, 64 * k, table)});
  }
  want.push_back({25, "converging done", b});
  for (int k = 1; k <= 3; ++k) want.push_back({25 + k, "dissolve", Dissolve(b, a, 64 * k, random)});
  want.push_back({29, "dissolve done", a});
  // Flash 2 at step 8 shows step k after frame 29 + k: white for steps 1-13
  // and 19-31, the picture for 14-18 and at 32.
  const Screen white(a.size(), kWhite);
  for (int step : {1, 13, 14, 18, 19, 32}) {
    want.push_back({29 + step, "flash", step >= 14 && step <= 18 ? a : step == 32 ? a : white});
  }
  // The vertical shake at step 32: the picture drawn dy lower over what the
  // screen held, which the strip it leaves uncovered keeps.
  Screen shaken = a;
  const int dys[8] = {-20, 15, -15, 10, -10, 5, -5, 0};
  for (int k = 0; k < 8; ++k) {
    CopyBlock(shaken, a, 0, 0, kW, kH, 0, dys[k]);
    want.push_back({62 + k, "shake", shaken});
  }
  Screen boxed = a;
  for (int y = 100; y < 220; ++y) {
    for (int x = 100; x < 300; ++x) boxed[static_cast<size_t>(y) * kW + x] = 0x00FF00;
  }
  want.push_back({70, "the box over the picture", boxed});
  want.push_back({85, "the box hidden until a click", a});
  want.push_back({95, "the box back after the click", boxed});

  ASSERT_EQ(want.size(), frames.size());
  for (const Expectation& e : want) {
    SCOPED_TRACE(std::string(e.what) + " after frame " + std::to_string(e.frame));
    EXPECT_EQ(Differences(Shot(e.frame), e.screen), "");
  }
}

TEST_F(ScreenEffectsEndToEnd, EveryTransitionFlashAndShakeRunsToItsNewPicture) {
  // Transitions 1 to 71, then flash entries 101 to 106 as transitions, at
  // step 64 (four frames each), between the two pictures in turn; between
  // them every flash and shake in a loop.
  std::string script = "@CDF #e\r\n@LLD 0,\"A.bmp\"\r\n@LUD\r\n";
  std::vector<int> effects;
  for (int e = 1; e <= 71; ++e) effects.push_back(e);
  for (int e = 101; e <= 106; ++e) effects.push_back(e);
  std::vector<int> frames;
  int frame = 2;
  for (size_t k = 0; k < effects.size(); ++k) {
    if (effects[k] == 101) {
      script += ":FL\r\n@CFM #e=#e+1\r\n@LEF #e,64\r\n@CIF #e<6,\":FL\"\r\n";
      frame += 6 * 4;
    }
    script += "@LUT " + std::to_string(effects[k]) + ",64\r\n@LLD 0,\"" + (k % 2 == 0 ? "B" : "A") +
              ".bmp\"\r\n@LUD\r\n";
    frames.push_back(frame + 3);
    frame += 4;
  }
  Put("start.hsn", script + "@CED\r\n");
  ASSERT_EQ(Run(dir_, ShotsAt(frames)), 0) << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;
  EXPECT_EQ(stderr_.find("messagebox"), std::string::npos) << stderr_;
  const Screen a = Whole(PixelA), b = Whole(PixelB);
  for (size_t k = 0; k < effects.size(); ++k) {
    SCOPED_TRACE("effect " + std::to_string(effects[k]) + ", frame " + std::to_string(frames[k]));
    EXPECT_EQ(Differences(Shot(frames[k]), k % 2 == 0 ? b : a), "");
  }
}

}  // namespace
}  // namespace hestrel
