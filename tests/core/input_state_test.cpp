/*
 * Checks how HInputState turns raw keyboard, mouse and joystick input into the values of one
 * frame. RunFrames feeds each Frame to the scripted input of a headless platform, polls once and
 * compares the getters with the expected values. Held keys and the state carry over from frame to
 * frame within a run, which is how a push is told from a hold, and each run starts with a fresh
 * platform and state. The getters report what the last Poll found, so input has to be set before
 * the poll and read after it.
 */
#include "core/input_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input/dik.h"

namespace hestrel {
namespace {

using namespace platform;

// One frame of raw input, then the values the poll must give.
struct Frame {
  // These stay down in the following frames until one lists them under up.
  std::vector<int> down;      // keys pressed before the poll (kept down)
  std::vector<int> up;        // keys released before the poll
  std::vector<int> taps;      // keys pressed and released before the poll
  // A negative mouseX skips the move altogether, whatever mouseY holds.
  int mouseX = -1, mouseY = -1;  // -1: unchanged
  std::vector<int> clicks;    // mouse buttons pressed and released
  bool decide, cancel;
  int code;
  bool moved;
  // Expected both as the result of Poll and from IsEscDown.
  bool esc;
};

void RunFrames(const char* name, const std::vector<Frame>& frames) {
  // Installed before the state is made and polled, and declared first so that it also outlives the
  // state.
  ScopedPlatform scope(headless::MakeHeadless());
  auto& in = static_cast<headless::HeadlessPlatform&>(scope.get()).scriptedInput();
  HInputState state;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    for (int k : f.up) in.KeyUp(k);
    for (int k : f.down) in.KeyDown(k);
    for (int k : f.taps) in.Tap(k);
    if (f.mouseX >= 0) in.MouseMove(f.mouseX, f.mouseY);
    for (int b : f.clicks) {
      // Button down and up both happen before the poll, so the click has to be noticed although
      // the button is already up by then.
      in.MouseDown(b);
      in.MouseUp(b);
    }
    EXPECT_EQ(state.Poll(), f.esc) << name << " frame " << i;
    EXPECT_EQ(state.IsDecidePushed(), f.decide) << name << " frame " << i;
    EXPECT_EQ(state.IsCancelPushed(), f.cancel) << name << " frame " << i;
    EXPECT_EQ(state.GetDirectionCode(), f.code) << name << " frame " << i;
    EXPECT_EQ(state.IsMouseMoved(), f.moved) << name << " frame " << i;
    EXPECT_EQ(state.IsEscDown(), f.esc) << name << " frame " << i;
  }
}

TEST(InputState, DirectionCodes) {
  struct Case {
    std::vector<int> keys;
    int code;
  };
  // The codes work out as 5, plus 3 for up or minus 3 for down, plus 1 for left or minus 1 for
  // right: up and left give 5 + 3 + 1 = 9. The middle, 5, is reported as 0. Opposite keys cancel
  // on their own axis only, so up, down and left together leave 6.
  const std::vector<Case> cases = {
      {{DIK_UP}, 8},       {{DIK_DOWN}, 2},    {{DIK_LEFT}, 6},      {{DIK_RIGHT}, 4},
      {{DIK_UP, DIK_LEFT}, 9},  {{DIK_UP, DIK_RIGHT}, 7},  {{DIK_DOWN, DIK_LEFT}, 3},
      {{DIK_DOWN, DIK_RIGHT}, 1}, {{}, 0},
      {{DIK_UP, DIK_DOWN}, 0},   // opposite pushes cancel
      {{DIK_UP, DIK_DOWN, DIK_LEFT}, 6},
      {{DIK_LEFT, DIK_RIGHT, DIK_DOWN}, 2},
      {{DIK_NUMPAD8, DIK_NUMPAD4}, 9},  // the numeric pad maps the same way
  };
  for (const Case& c : cases) {
    std::string name = "keys";
    for (int k : c.keys) name += std::string(" ") + DikName(k);
    RunFrames(name.c_str(), {{c.keys, {}, {}, -1, -1, {}, false, false, c.code, false, false}});
  }
}

TEST(InputState, FrameSequences) {
  // Directions and decide are pushes: held keys count in their first frame only.
  RunFrames("Enter held", {
      {{DIK_RETURN}, {}, {}, -1, -1, {}, true, false, 0, false, false},
      {{}, {}, {}, -1, -1, {}, false, false, 0, false, false},
      {{}, {}, {}, -1, -1, {}, false, false, 0, false, false},
      {{}, {DIK_RETURN}, {}, -1, -1, {}, false, false, 0, false, false},
      {{DIK_RETURN}, {}, {}, -1, -1, {}, true, false, 0, false, false},
  });
  RunFrames("Up held", {
      {{DIK_UP}, {}, {}, -1, -1, {}, false, false, 8, false, false},
      {{}, {}, {}, -1, -1, {}, false, false, 0, false, false},
      // Another key of the same virtual key is a new push.
      {{DIK_NUMPAD8}, {}, {}, -1, -1, {}, false, false, 8, false, false},
  });
  // Every key here is up again when the poll runs, so looking only at the current key state would
  // miss it.
  RunFrames("taps shorter than a frame", {
      {{}, {}, {DIK_X}, -1, -1, {}, true, false, 0, false, false},
      {{}, {}, {DIK_Z}, -1, -1, {}, false, true, 0, false, false},
      {{}, {}, {DIK_SPACE, DIK_DECIMAL}, -1, -1, {}, false, true, 0, false, false},
      {{}, {}, {DIK_NUMPADENTER}, -1, -1, {}, true, false, 0, false, false},
  });
  // Button 0 decides and button 1 cancels. In the last frame Enter is still held from the frame
  // before, so a move of one pixel is all that is reported.
  RunFrames("mouse", {
      {{}, {}, {}, 10, 20, {}, false, false, 0, true, false},
      {{}, {}, {}, -1, -1, {0}, true, false, 0, false, false},   // a click without motion
      {{}, {}, {}, -1, -1, {1}, false, true, 0, false, false},
      {{DIK_RETURN}, {}, {}, -1, -1, {0}, true, false, 0, false, false},  // one decide
      {{}, {}, {}, 11, 20, {}, false, false, 0, true, false},
  });
  RunFrames("Esc is held, not pushed", {
      {{DIK_ESCAPE}, {}, {}, -1, -1, {}, false, false, 0, false, true},
      {{}, {}, {}, -1, -1, {}, false, false, 0, false, true},
      {{}, {DIK_ESCAPE}, {}, -1, -1, {}, false, false, 0, false, false},
  });
  RunFrames("a short Esc press is held for the poll that sees it", {
      {{}, {}, {DIK_ESCAPE}, -1, -1, {}, false, false, 0, false, true},
      {{}, {}, {}, -1, -1, {}, false, false, 0, false, false},
  });
}

TEST(InputState, CtrlJoystickAndPointerMoves) {
  ScopedPlatform scope(headless::MakeHeadless());
  auto& in = static_cast<headless::HeadlessPlatform&>(scope.get()).scriptedInput();
  HInputState state;
  in.KeyDown(DIK_RCONTROL);
  // Nothing releases the stick or its button in this test, so the second poll sees them held: the
  // button no longer counts as a decide, while Ctrl, which reports holding, stays true.
  in.Joystick(0, true);  // up
  in.Joystick(4, true);  // first button: decide
  state.Poll();
  EXPECT_TRUE(state.IsCtrlDown());
  EXPECT_EQ(state.GetDirectionCode(), 8);
  EXPECT_TRUE(state.IsDecidePushed());
  state.Poll();
  EXPECT_TRUE(state.IsCtrlDown());
  EXPECT_FALSE(state.IsDecidePushed());

  // Moves the platform's pointer, which logs one warp; the next poll then picks up the new
  // position and counts it as a mouse move like one made by hand.
  state.SetMousePos(100, 50);
  ASSERT_EQ(in.WarpLog().size(), 1u);
  state.Poll();
  int32_t x = 0, y = 0;
  state.GetFrameMousePos(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(state.IsMouseMoved());
}

}  // namespace
}  // namespace hestrel
