// Cell animations on a control of its own, frame by frame on the fake
// clock: the timing of waits across frames, the pictures a frame shows, the
// queue, pause and play, the label keys, still pictures and alignment, the
// cell's variables, and the guards of loops that never wait and animations
// that run off the end of their file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/cell_control.h"
#include "layers/layer_rig.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/script_file.h"

namespace hestrel {
namespace {

class CellAnimation : public test_tools::LayerRig {
 protected:
  void SetUp() override {
    LayerRig::SetUp();
    system_.BuildCommandSignatureTable();
    system_.frame_rate.Init();
    // Slots 0 to 2 are squares of 8, 16 and 24 pixels, slot 3 is 20 x 10.
    control_.AddCgSlots(4, 0);
    for (int32_t i = 0; i < 3; ++i) control_.CreateCgBox(i, 8 * (i + 1), 8 * (i + 1), 0xFF000000u + i, false);
    control_.CreateCgBox(3, 20, 10, 0xFF0000FFu, false);
    control_.AddCells(2, 0);
  }

  // The control's definition file, from lines.
  void Lines(const std::vector<const char*>& lines) {
    script_.LoadFromLines(lines, "han");
    control_.SetDefinitionScript(&script_);
  }
  void Start(int32_t cell, int32_t n) {
    control_.SetAnimation(cell, n);
    control_.PlayAnimation(cell);
  }
  // One frame of ms milliseconds: the clock moves, the frame is sampled and
  // the control updated.
  void Frame(uint32_t ms = 16) {
    static_cast<platform::headless::HeadlessPlatform&>(platform::Current()).fakeClock().Advance(ms);
    system_.frame_rate.Sample();
    control_.Update(1);
  }
  const HCellAnimationState& State(int32_t cell = 0) {
    static const HCellAnimationState kNone;
    const HCellAnimationState* a = control_.AnimationState(cell);
    EXPECT_NE(a, nullptr);
    return a ? *a : kNone;
  }
  std::string Position(int32_t cell = 0) {
    const HCellDrawState* s = control_.CellState(cell);
    return std::to_string(s->x) + "," + std::to_string(s->y);
  }
  static std::string LoopLog(int32_t line) { return "HCellControl::_under_AnimationLoop() " + std::to_string(line); }

  HScriptFile script_;
  HCellControl control_;
};

TEST_F(CellAnimation, TwoPictureLoopSwitchesOnTheWaitCarriedOverFrames) {
  Lines({":1", "@ADR 0,0,0", "@CWT 100", "@ADR 1,0,0", "@CWT 100", "@CJP \":1\""});
  Start(0, 1);
  // The frame clock's 16, 17, 17 ms with one long frame that crosses two
  // switches: each picture starts in the first frame that reaches its time
  // since the start, whatever the frames were before.
  uint32_t total = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const uint32_t ms = frame == 40 ? 250 : frame % 3 == 0 ? 16 : 17;
    total += ms;
    Frame(ms);
    ASSERT_EQ(control_.CellSlot(0), static_cast<int32_t>(total / 100 % 2)) << "frame " << frame << " at " << total;
  }
  EXPECT_EQ(State().wait_total, 100 - total % 100);
  EXPECT_TRUE(platform::ErrorLog::History().empty());
}

TEST_F(CellAnimation, OnlyTheLastPictureOfAFrameIsShownAndAnUnchangedOneMarksNothing) {
  Lines({":1", "@ADR 0,200,200", "@ADR 1,0,0", "@CWT 50", "@CWT 1000"});
  Start(0, 1);
  Frame();
  EXPECT_EQ(control_.CellSlot(0), 1);
  EXPECT_EQ(ShowRect(dirty_.GetBoundingBox()), "{0,0,40,40}") << "slot 0 at (200, 200) was never set";
  dirty_.Clear();
  for (int i = 0; i < 4; ++i) Frame();  // past the first wait: a line runs, the picture stays
  EXPECT_EQ(State().line, 4);
  EXPECT_EQ(dirty_.GetBoundingBox().right, 0);
  // A new start keeps the draw commands, so the same picture is not marked.
  Start(0, 1);
  Frame();
  EXPECT_EQ(dirty_.GetBoundingBox().right, 0);
}

TEST_F(CellAnimation, QueueIsTakenFromTheBackAndAStoppedCellStartsAtOnce) {
  Lines({":1", "@CWT 20", "@CCP", "@CWT 100000",
         ":5", "@ACS 5", "@CCP", "@CWT 100000",
         ":6", "@ACS 6", "@CWT 100000",
         ":7", "@ADR 2,0,0", "@CWT 100000"});
  Start(0, 1);
  Frame();
  control_.QueueAnimation(0, 5);
  control_.QueueAnimation(0, 6);
  EXPECT_EQ(State().animation_number, 1) << "a running cell queues";
  Frame();
  EXPECT_EQ(State().animation_number, 6);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(6));
  EXPECT_TRUE(State().queue.empty()) << "the start emptied the queue";

  // A stopped cell starts the queued number at once and keeps its queue,
  // which the new animation's @CCP then takes.
  control_.QueueAnimation(0, 7);
  control_.PauseAnimation(0);
  control_.QueueAnimation(0, 5);
  EXPECT_FALSE(State().stopped);
  EXPECT_EQ(control_.GetAnimationState(0), 0);
  EXPECT_EQ(State().queue.size(), 1u);
  Frame();
  EXPECT_EQ(State().animation_number, 7);
  EXPECT_EQ(control_.CellSlot(0), 2);

  // A cell without an animation gets one from the queue.
  control_.QueueAnimation(1, 6);
  Frame();
  EXPECT_EQ(control_.GetAnimationState(1), IntToFixed(6));
}

TEST_F(CellAnimation, PlayRestoresTheSavedValueAndLeavesThePausedFlag) {
  Lines({":1", "@AES 8,9", "@ACS 3", "@CWT 100", "@ACS 4", "@CWT 100000"});
  Start(0, 1);
  Frame();
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(3));
  control_.PauseAnimation(0);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(9)) << "the pause value";
  control_.PlayAnimation(0);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(3));
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(4));
  control_.PlayAnimation(0);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(3)) << "still paused: the old saved value again";
  control_.StopAnimation(0);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(8)) << "the end value";
  EXPECT_TRUE(State().stopped);
  control_.PlayAnimation(0);
  EXPECT_EQ(control_.GetAnimationState(0), 0) << "the stop's reset cleared the flag";
  EXPECT_EQ(control_.GetAnimationState(1), -1) << "no animation: raw -1";
  EXPECT_EQ(control_.GetAnimationState(5), -1);
}

TEST_F(CellAnimation, LabelsAreFourByteKeys) {
  EXPECT_EQ(HCellControl::MakeAnimationLabel(7), ":7");
  EXPECT_EQ(HCellControl::MakeAnimationLabel(317), ":317");
  EXPECT_EQ(HCellControl::MakeAnimationLabel(1000), std::string(":") + static_cast<char>('0' + 10) + "00");
  Lines({":7", "@ACS 7", "@CWT 100000", ":70", "@ACS 70", "@CWT 100000", ":12345", "@ACS 123",
         "@CWT 100000", ":100", "@ACS 100", "@CWT 100000"});
  struct Case {
    int32_t n;
    int64_t value;  // the state value after a frame; 0 for a still picture
  };
  const Case cases[] = {{7, 7}, {70, 70}, {123, 123}, {100, 100}, {1000, 0}, {1234, 0}, {12345, 0}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Start(0, c.n);
    Frame();
    EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(c.value));
    EXPECT_EQ(State().stopped, c.value == 0);
  }
}

TEST_F(CellAnimation, StillPicturesAndPicturesAreAlignedByTheSlotSize) {
  Lines({":1", "@ADA 3,50,50,1,1", "@CWT 100000", ":2", "@ADA 3,50,50,2,2", "@CWT 100000",
         ":4", "@ADA 3,50,50,-5,0", "@CWT 100000", ":5", "@ADA 9,50,50,1,1", "@CWT 100000"});
  struct Case {
    int32_t n;
    int32_t align_x, align_y;  // slot 3's pair
    int32_t slot;
    const char* position;  // slot 3 is 20 x 10; offsets 5, 6
  };
  const Case cases[] = {
      {3, 0, 0, 3, "5,6"},     // no label: the slot of the number at (0, 0)
      {3, 1, 1, 3, "-5,1"},    // centred
      {3, 2, 2, 3, "-15,-4"},  // bottom-right
      {3, -1, 7, 3, "-15,-4"}, // any other value is the whole size
      {9, 1, 1, -1, ""},       // no such slot: no picture
      {1, 0, 0, 3, "45,51"},   // the line's own pair, not the slot's
      {2, 0, 0, 3, "35,46"},
      {4, 0, 0, 3, "35,56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    control_.SetAnimation(0, -1);
    control_.SetCgAlign(3, c.align_x, c.align_y);
    control_.SetAnimation(0, c.n);
    control_.SetAnimationOffset(0, 5, 6);  // kept by the starts that follow
    control_.SetAnimation(0, c.n);
    control_.PlayAnimation(0);
    Frame();
    EXPECT_EQ(control_.CellSlot(0), c.slot);
    if (c.slot >= 0) {
      EXPECT_EQ(Position(), c.position);
    }
    EXPECT_EQ(control_.GetAnimationState(0), 0);
  }
  // A slot beyond the last changes nothing, yet counts as shown.
  control_.SetAnimation(0, 5);
  control_.PlayAnimation(0);
  Frame();
  EXPECT_EQ(control_.CellSlot(0), 3);
  EXPECT_EQ(Position(), "35,56");
  EXPECT_TRUE(State().current == State().previous);
}

TEST_F(CellAnimation, JumpsAndConditions) {
  struct Case {
    const char* line;
    int32_t slot;
    int logged;  // lines logged
  };
  const Case cases[] = {
      {"@CJP \"\"", 2, 0},        // the first line of the file
      {"@CJP \"abc\"", 1, 0},     // not a label: nothing
      {"@CJP \":3\"", 3, 0},
      {"@CJP \":9\"", 2, 1},      // a missing label: one empty line, then line 0
      {"@CIF 0,\":3\"", 1, 0},
      {"@CIF 0.5,\":3\"", 3, 0},  // the whole value counts
      {"@CIF 1,\"\"", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::ErrorLog::Clear();
    Lines({"@ADR 2,0,0", "@CWT 100000", ":1", "@ADR 0,0,0", c.line, "@ADR 1,0,0", "@CWT 100000", ":3",
           "@ADR 3,0,0", "@CWT 100000"});
    Start(0, 1);
    Frame();
    EXPECT_EQ(control_.CellSlot(0), c.slot);
    EXPECT_EQ(Logged(LoopLog(0)), c.logged);
  }
}

TEST_F(CellAnimation, EachCellHasItsOwnVariablesEmptiedByEveryStart) {
  auto& boxes = static_cast<platform::headless::HeadlessPlatform&>(platform::Current()).recordingMessageBox();
  const size_t before = boxes.Records().size();
  // Defined from the last argument on: #ab gets two elements, and the second
  // definition is refused.
  Lines({":1", "@CDF #ab,#ab[2]", "@ACS #ab[1]+1", "@CWT 100000", ":2", "@ACS #ab+5", "@CWT 100000"});
  Start(0, 1);
  Start(1, 1);
  Frame();
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(1));
  EXPECT_EQ(control_.GetAnimationState(1), IntToFixed(1));
  const size_t defined = boxes.Records().size();
  EXPECT_EQ(defined - before, 2u) << "one refused redefinition per cell, no index box";
  Start(0, 2);
  Frame();
  EXPECT_GT(boxes.Records().size(), defined) << "the start emptied the cell's variables";
}

TEST_F(CellAnimation, OtherLinesAreLoggedAndSkipped) {
  Lines({":1", "text", "@LLD 0,\"x\"", "@QQQ 1", "@cwt 5", "@ADR 1,0,0", "@CWT 100000"});
  Start(0, 1);
  Frame();
  EXPECT_EQ(control_.CellSlot(0), 1);
  for (int32_t line : {1, 2, 3, 4}) EXPECT_EQ(Logged(LoopLog(line)), 1) << line;
}

TEST_F(CellAnimation, ALoopThatNeverWaitsStopsAtTheBudgetWithNoWaitLeft) {
  Lines({":1", "@ADR 0,0,0", "@CJP \":1\""});
  Start(0, 1);
  Frame();
  // 999 lines: the 500th @ADR was the last.
  EXPECT_FALSE(State().stopped);
  EXPECT_EQ(State().line, 1);
  EXPECT_EQ(State().wait_total, 0u);
  Frame();
  EXPECT_EQ(State().line, 0);
  EXPECT_EQ(State().wait_total, 0u);
  EXPECT_TRUE(platform::ErrorLog::History().empty());

  // Through a missing label: every other line is the empty one, logged.
  // The frame ends on a line of the file, not on the negative one, which
  // would read as a number without a label.
  int logged = 0;
  platform::ErrorLog::SetEcho([&logged](const std::string& m) { logged += m == LoopLog(0); });
  Lines({":1", "@CJP \":9\""});
  Start(0, 1);
  Frame();
  EXPECT_EQ(logged, 500);
  EXPECT_EQ(State().line, 0);
  EXPECT_EQ(State().wait_total, 0u);
  Frame();
  EXPECT_FALSE(State().stopped);
  EXPECT_EQ(logged, 1000);
  platform::ErrorLog::SetEcho({});
}

TEST_F(CellAnimation, AnAnimationPastTheLastLineEndsWithItsEndValue) {
  Lines({":1", "@AES 8,9", "@ADR 1,0,0"});
  Start(0, 1);
  Frame();
  EXPECT_TRUE(State().stopped);
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(8));
  EXPECT_EQ(control_.CellSlot(0), 1);
  Frame();
  EXPECT_TRUE(platform::ErrorLog::History().empty());
  // Labels are not lines: without @CED an animation runs into the next one.
  Lines({":1", "@ADR 0,0,0", ":2", "@ACS 2", "@CWT 100000"});
  Start(0, 1);
  Frame();
  EXPECT_EQ(control_.GetAnimationState(0), IntToFixed(2));
  EXPECT_FALSE(State().stopped);
}

TEST_F(CellAnimation, TheWaitAfterALineThatStoppedIsKeptAndAPlayWaitsItOut) {
  Lines({":1", "@CWT 10", "@CED", "@ADR 1,0,0", ":2", "@CWT -1", "@ADR 1,0,0"});
  Start(0, 1);
  Frame(16);
  EXPECT_TRUE(State().stopped);
  EXPECT_EQ(State().wait_total, uint32_t{10} - 16u) << "the subtraction wraps";
  control_.PlayAnimation(0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(State().line, 2);
  EXPECT_EQ(control_.CellSlot(0), -1);
  // A negative wait is nearly 49 days as well; a start always clears it.
  Start(0, 2);
  EXPECT_EQ(State().wait_total, 0u);
  Frame(16);
  EXPECT_EQ(State().wait_total, 0xFFFFFFFFu - 16u);
  EXPECT_EQ(control_.CellSlot(0), -1);
}

TEST_F(CellAnimation, ANegativeNumberRemovesTheAnimationAndItsPicture) {
  Lines({":1", "@ADR 0,0,0", "@CWT 20", "@CCP", "@ADR 1,0,0", "@CWT 100000"});
  Start(0, 1);
  Frame();
  control_.QueueAnimation(0, -1);
  EXPECT_NE(control_.AnimationState(0), nullptr) << "queued behind the running one";
  Frame();  // @CCP takes it inside the cell's own loop
  EXPECT_EQ(control_.AnimationState(0), nullptr);
  EXPECT_EQ(control_.CellSlot(0), -1);
  control_.QueueAnimation(0, -1);
  EXPECT_EQ(control_.AnimationState(0), nullptr);

  Start(1, 1);
  Frame();
  control_.PauseAnimation(1);
  control_.QueueAnimation(1, -1);  // a stopped cell loses it at once
  EXPECT_EQ(control_.AnimationState(1), nullptr);
  EXPECT_EQ(control_.CellSlot(1), -1);
  Start(1, 1);
  Frame();
  control_.SetAnimation(1, -1);
  EXPECT_EQ(control_.AnimationState(1), nullptr);
  EXPECT_EQ(control_.CellSlot(1), -1);
}

}  // namespace
}  // namespace hestrel
