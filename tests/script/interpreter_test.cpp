#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <span>

#include "core/texts.h"
#include "platform/base/random.h"
#include "platform/fs/bytestream.h"
#include "script/command_groups.h"
#include "script/command_table.h"
#include "script/interpreter_rig.h"
#include "script/passed_lines.h"

namespace hestrel {
namespace {

using test_tools::FakeLayer;
using test_tools::InterpreterTest;

// ---- Labels, jumps and conditions ----

TEST_F(InterpreterTest, JumpsAndConditionsRunInTheSameFrame) {
  struct Case {
    const char* name;
    const char* script;
    FixedPoint r;
  };
  const Case cases[] = {
      // The last label of a name wins; the label's own line is not run.
      {"last label wins",
       "@CDF #r\r\n@CJP \":L\"\r\n:L\r\n@CFM #r=#r+1\r\n:L\r\n@CFM #r=#r+10\r\n@CED\r\n", 10},
      {"condition 0 does nothing",
       "@CDF #r\r\n@CIF 0,\":E\"\r\n@CFM #r=1\r\n:E\r\n@CFM #r=#r+10\r\n@CED\r\n", 11},
      // The whole fixed-point value is tested: a half is true.
      {"condition 0.5 jumps",
       "@CDF #r\r\n@CIF 0.5,\":E\"\r\n@CFM #r=1\r\n:E\r\n@CFM #r=#r+10\r\n@CED\r\n", 10},
      {"a loop", "@CDF #r\r\n:L\r\n@CFM #r=#r+1\r\n@CIF #r<7,\":L\"\r\n@CED\r\n", 7},
      // A command without a handler does nothing.
      {"command without handler", "@CDF #r\r\n@CLR\r\n@CFM #r=3\r\n@CED\r\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScript(c.script);
    EXPECT_FALSE(Frame());  // all in the first frame, which ends the program
    EXPECT_EQ(Num("#r"), c.r * kFixedOne);
    system_.Shutdown();
    started_ = false;
  }
}

TEST_F(InterpreterTest, MissingLabelGivesAnEmptyTextLineThenTheFirstLine) {
  StartScript("@CFM #r=#r+1\r\n@CIF #r<3,\":NO\"\r\n@CED\r\n");
  g_script->Variables().Define("#r__", 1);
  layers_->has_message_window = false;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#r"), 3 * kFixedOne);
  // Each jump to the missing label handed one empty line to the text path.
  EXPECT_EQ(Logged(kNoMessageLayer), 2);
}

TEST_F(InterpreterTest, FileJumpReplacesTheTopFileAndEmptiesItsScope) {
  Put("b.hsn", "@CDF #r\r\n@FWN \"R\",#r\r\n@CED\r\n");
  StartScript("@CDF #r\r\n@CFM #r=5\r\n@CJP \"b.hsn\"\r\n@FWN \"Never\",1\r\n");
  EXPECT_FALSE(Frame());
  // #r was declared anew in b.hsn without a box, so the old scope was empty.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Ini(), "Game.R=0\r\n");
}

TEST_F(InterpreterTest, MissingOrEmptyTargetShowsTheBoxAndTheNextLineRuns) {
  // Each line would otherwise load the empty name, and the empty file would
  // end the game without a word; @CIT would switch at the next press.
  const char* const lines[] = {"@CJP", "@CJP \"\"", "@CIF 1", "@CIF 1,\"\"", "@CIT", "@CIT \"\""};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const size_t before = Boxes().size();
    StartScript(std::string("@CDF #r\r\n") + line + "\r\n@CCW\r\n@CFM #r=1\r\n@CED\r\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(system_.pending_switch, 0);
    EXPECT_FALSE(Frame(16, kDecide));
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(std::vector<std::string>(boxes.begin() + before, boxes.end()),
              std::vector<std::string>{"スクリプト(" + std::string(line) + ")に誤りがある."});
    EXPECT_EQ(Num("#r"), kFixedOne);
    system_.Shutdown();
    started_ = false;
  }
}

TEST_F(InterpreterTest, UnreadableJumpTargetEndsTheProgram) {
  // The step goes on in the empty file, which ends at once.
  StartScript("@CJP \"missing.hsn\"\r\n@FWN \"Never\",1\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Ini(), "");
}

TEST_F(InterpreterTest, SubFileEndsIntoTheFileBelowAndExtraClosesAreLogged) {
  Put("sub.hsn", "@CDF #s\r\n@CFM #s=4\r\n");
  StartScript("@CDF #r\r\n@CFM #r=1\r\n@CWT 0\r\n@CFM #r=2\r\n@CED\r\n");
  g_script->SubLoad("sub.hsn");
  ASSERT_EQ(g_script->FileCount(), 2u);
  EXPECT_TRUE(Frame());  // the sub-file runs and ends; the step closes it
  EXPECT_EQ(g_script->FileCount(), 1u);
  EXPECT_TRUE(Frame());  // the start script from its own cursor: up to @CWT 0
  EXPECT_EQ(Num("#r"), kFixedOne);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#r"), 2 * kFixedOne);

  g_script->SubClose();
  EXPECT_EQ(g_script->FileCount(), 1u);
  EXPECT_EQ(Logged(kSubCloseTooMany), 1);
}

// ---- The line budget ----

TEST_F(InterpreterTest, LoopsWithoutAWaitRunTheLineBudgetEachFrame) {
  StartScript(":L\r\n@CFM #w=#w+1\r\n@CJP \":L\"\r\n");
  g_script->Variables().DefineWide("#w__", 1);
  EXPECT_TRUE(Frame());
  // 999 lines: 500 increments and 499 jumps.
  EXPECT_EQ(Num("#w"), 500 * kFixedOne);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#w"), 999 * kFixedOne);
}

TEST_F(InterpreterTest, FilesReplacingEachOtherShareTheStepsBudget) {
  Put("a.hsn", "@CFM #w=#w+1\r\n@CJP \"b.hsn\"\r\n");
  Put("b.hsn", "@CFM #w=#w+1\r\n@CJP \"a.hsn\"\r\n");
  Start("a.hsn");
  g_script->Variables().DefineWide("#w__", 1);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#w"), 500 * kFixedOne);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#w"), 999 * kFixedOne);
}

// ---- Waits ----

TEST_F(InterpreterTest, ClickWaitGoesOnAtADecidePressAndLeavesTheChoice) {
  StartScript("@CDF #r\r\n@CFM #r=1\r\n@CCW\r\n@CFM #r=2\r\n@CED\r\n");
  system_.choice_value = 77;
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(Frame(16, InterpreterTest::kCancel));
  EXPECT_TRUE(Frame(5000));
  EXPECT_EQ(Num("#r"), kFixedOne);
  EXPECT_FALSE(Frame(16, InterpreterTest::kDecide));
  EXPECT_EQ(Num("#r"), 2 * kFixedOne);
  EXPECT_EQ(system_.choice_value, 77);
}

TEST_F(InterpreterTest, TimedClickWaitGivesTheChoice) {
  struct Case {
    const char* name;
    int clickFrame;  // -1: no click
    int endFrame;    // the frame whose step runs the lines after the wait
    int choice;
  };
  // @CCT 100 with 16 ms frames: 16 x 7 = 112 runs out in the 7th frame after
  // the one that ran @CCT.
  const Case cases[] = {
      {"time-out", -1, 7, 0},
      {"click", 3, 3, 1},
      {"click in the time-out frame", 7, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScript("@CDF #r,#c\r\n@CCT 100\r\n@CLS #c\r\n@CFM #r=1\r\n@CCW\r\n");
    system_.choice_value = 55;
    ASSERT_TRUE(Frame());
    int frame = 0;
    while (Num("#r") == 0 && frame < 20) {
      ++frame;
      Frame(16, frame == c.clickFrame ? InterpreterTest::kDecide : InterpreterTest::kNone);
    }
    EXPECT_EQ(frame, c.endFrame);
    EXPECT_EQ(Num("#c"), c.choice * kFixedOne);
    EXPECT_EQ(system_.choice_value, c.choice);
    system_.Shutdown();
    started_ = false;
  }
}

TEST_F(InterpreterTest, TimedWaitCountsTheLastFramesDuration) {
  StartScript("@CDF #r\r\n@CWT 100\r\n@CFM #r=1\r\n@CWT 0\r\n@CFM #r=2\r\n@CWT -5\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(Frame(30));
  EXPECT_TRUE(Frame(30));
  EXPECT_EQ(g_script->Wait().remaining_time, 40);
  EXPECT_TRUE(Frame(30));
  EXPECT_EQ(Num("#r"), 0);
  EXPECT_TRUE(Frame(30));  // 120 ms: the wait is over
  EXPECT_EQ(Num("#r"), kFixedOne);
  // A wait of 0 or less only yields: the next line runs in the next frame.
  EXPECT_TRUE(Frame(1));
  EXPECT_EQ(Num("#r"), 2 * kFixedOne);
  EXPECT_FALSE(Frame(1));
}

TEST_F(InterpreterTest, HeldScriptDoesNotStep) {
  StartScript("@CDF #r\r\n@CFM #r=1\r\n@CWT 0\r\n@CFM #r=2\r\n@CED\r\n");
  system_.HoldScript();
  system_.HoldScript();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#r"), 0);
  system_.ReleaseScript();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#r"), 0);
  system_.ReleaseScript();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Num("#r"), kFixedOne);
}

// ---- Text lines ----

TEST_F(InterpreterTest, TextLinesMakeOneMessageShownAfterItsLastLine) {
  StartScript("Hello\r\n:L\r\nWorld\r\n@CDF #r\r\n@CFM #r=1\r\n");
  layers_->busy_frames = 2;
  EXPECT_TRUE(Frame());
  // The label between the lines does not split the message.
  EXPECT_EQ(layers_->message.lines, (std::vector<std::string>{"Hello", "World"}));
  EXPECT_EQ(layers_->inputs, std::vector<int32_t>{HLayerManager::kKindMessage});
  EXPECT_EQ(system_.waiting_layer_kind, HLayerManager::kKindMessage);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(Frame());
  EXPECT_EQ(g_script->Variables().LocalScopeCount(), 1u);
  EXPECT_EQ(layers_->busy_frames_left, 0);
  // The command after the message runs once no layer is busy.
  EXPECT_FALSE(Frame());
  EXPECT_EQ(system_.waiting_layer_kind, -1);
  EXPECT_EQ(Num("#r"), kFixedOne);
}

TEST_F(InterpreterTest, TextLinesCarryTheirAlreadyReadFlag) {
  // The engine's registry marks every line fetched. The jump to the missing
  // label gives an empty line and then line 0 again, which has been read by
  // then.
  StartScript("First\r\n@CWT 0\r\n@CJP \":NO\"\r\n");
  ASSERT_NE(CurrentPassedLineRegistry(), nullptr);
  for (int i = 0; i < 3; ++i) Frame();
  const FakeLayer& window = layers_->message;
  ASSERT_GE(window.lines.size(), 3u);
  EXPECT_EQ(window.lines[0], "First");
  EXPECT_FALSE(window.read_flags[0]);
  EXPECT_EQ(window.lines[1], "");
  EXPECT_EQ(window.lines[2], "First");
  EXPECT_TRUE(window.read_flags[2]);
}

TEST_F(InterpreterTest, TextOnlyScriptEndsWhenItsMessageIsDone) {
  StartScript("One\r\nTwo\r\nThree\r\n");
  layers_->busy_frames = 1;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(layers_->message.lines.size(), 3u);
  EXPECT_EQ(layers_->inputs.size(), 1u);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
}

TEST_F(InterpreterTest, TextWithoutAMessageWindowIsLoggedAndDropped) {
  StartScript("Lost\r\n@CDF #r\r\n@CFM #r=1\r\n@CED\r\n");
  layers_->has_message_window = false;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#r"), kFixedOne);
  EXPECT_TRUE(layers_->inputs.empty());
  EXPECT_EQ(Logged(kNoMessageLayer), 1);
}

// ---- Errors ----

TEST_F(InterpreterTest, WrongLinesShowTheBoxAndTheScriptGoesOn) {
  StartScript("@CDF #r\r\n@CWT 1+\r\n@cfm 1\r\n@CFM #zz=1\r\n@CFM #r=1\r\n@CED\r\n");
  int frames = RunToEnd();
  EXPECT_LE(frames, 3);
  EXPECT_EQ(Num("#r"), kFixedOne);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "スクリプト(@CWT 1+)内の計算式に誤りがある.");
  EXPECT_EQ(boxes[1], "スクリプト(@cfm 1)のコマンドに誤りがある.");
  EXPECT_EQ(boxes[2], "宣言されていない変数(#zz_) にアクセスした.");
  for (const auto& r : hp().recordingMessageBox().Records()) EXPECT_EQ(r.captionUtf8, "実行時エラー");
}

TEST_F(InterpreterTest, ManyBoxesAndLogLinesKeepBoundedRecords) {
  // A game that shows a box and logs a line on every turn of a loop, for
  // far more turns than the headless box and the error log keep.
  constexpr int kTurns = 3000;
  StartScript("@CDF #i\r\n:L\r\n@CFM #i=#i+1\r\n@CFM $no\r\nno window\r\n@CIF #i<" +
              std::to_string(kTurns) + ",\":L\"\r\n@CED\r\n");
  layers_->has_message_window = false;
  RunToEnd();
  const auto& box = hp().recordingMessageBox();
  EXPECT_EQ(box.ShownCount(), static_cast<size_t>(kTurns));
  ASSERT_EQ(box.Records().size(), platform::headless::RecordingMessageBox::kRecordLimit);
  EXPECT_EQ(box.Records().back().textUtf8, "宣言されていない変数($no_) にアクセスした.");
  EXPECT_EQ(platform::ErrorLog::History().size(), platform::ErrorLog::kHistorySize);
}

// ---- The block game and the idle script ----

TEST_F(InterpreterTest, EmptyStartScriptRunsTheBlockGameAgainAndAgain) {
  Start("");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.BlockGameMode, 100);
  // While the game runs, the script does not step.
  system_.BlockGameMode = 100;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.BlockGameMode, 100);
  system_.BlockGameMode = 0;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.BlockGameMode, 100);
}

TEST_F(InterpreterTest, BlockGameCommandsSetTheEngineFields) {
  StartScript(
      "@CDF #r\r\n@CIS \"stage1\"\r\n@CIP 3\r\n@CIR #r\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.BlockGameMode, 3);
  EXPECT_EQ(system_.StageFolder, "stage1");
  system_.BlockGameResult = -4;
  system_.BlockGameMode = 0;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#r"), -4 * kFixedOne);
}

// ---- The pending script switch ----

TEST_F(InterpreterTest, PendingSwitchIsTakenAtAPressWhileTheSceneIsIdle) {
  Put("next.hsn", "@FWS \"Now\",\"next\"\r\n@CED\r\n");
  StartScript("@CIT \"next.hsn\"\r\n:L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.pending_switch, 1);
  EXPECT_TRUE(Frame());  // no press
  layers_->scene_state = 1;
  EXPECT_TRUE(Frame(16, InterpreterTest::kDecide));  // not idle
  EXPECT_EQ(system_.pending_switch, 1);
  EXPECT_FALSE(system_.restarted);
  layers_->scene_state = 0;
  system_.HoldScript();
  EXPECT_TRUE(Frame(16, InterpreterTest::kCancel));
  EXPECT_TRUE(system_.restarted);
  EXPECT_EQ(system_.pending_switch, 0);
  EXPECT_EQ(layers_->unload_calls, 1);
  EXPECT_EQ(system_.ScriptWaitCounter, 0);
  // No step in the frame of the switch.
  EXPECT_EQ(Ini().find("Game.Now"), std::string::npos);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(system_.restarted);
  EXPECT_EQ(Ini(), "Game.Now=next\r\n");
}

TEST_F(InterpreterTest, PendingSwitchClearedByCIE) {
  Put("next.hsn", "@CED\r\n");
  StartScript("@CIT \"next.hsn\"\r\n@CIE\r\n:L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(Frame(16, InterpreterTest::kDecide));
  EXPECT_FALSE(system_.restarted);
  EXPECT_EQ(system_.pending_switch, 0);
}

// ---- Random numbers ----

TEST_F(InterpreterTest, RandomNumbersFollowTheEnginesGenerator) {
  StartScript("@CDF #a,#b,#c,#d,#e\r\n@FRD #a,0\r\n@FRD #b,1\r\n@FRD #c,6\r\n@FRD #d,-1\r\n@FRD #e,6\r\n@CED\r\n");
  system_.random.Seed(1234);
  EXPECT_FALSE(Frame());
  platform::CMT19937 same(1234);
  // A range of 0 draws nothing.
  EXPECT_EQ(Num("#a"), 0);
  same.Next();
  EXPECT_EQ(Num("#b"), 0);
  EXPECT_EQ(Num("#c"), static_cast<FixedPoint>(same.Next() % 6) * kFixedOne);
  // -1 is the range 0xFFFFFFFF.
  EXPECT_EQ(Num("#d"), static_cast<FixedPoint>(same.Next() % 0xFFFFFFFFu) * kFixedOne);
  const FixedPoint e = Num("#e");
  EXPECT_EQ(e, static_cast<FixedPoint>(same.Next() % 6) * kFixedOne);
  EXPECT_GE(e, 0);
  EXPECT_LT(e, 6 * kFixedOne);
}

// ---- The settings file ----

TEST_F(InterpreterTest, SettingsKeysRoundTrip) {
  StartScript(
      "@CDF #a,#b,#k,$s,$t\r\n"
      "@CFM #k=42\r\n@CFM $t=\"keep\"\r\n"
      "@FWN \"Neg\",0-2.5\r\n@FWN \"Big\",12345.678\r\n@FWS \"Name\",\"ab\"\"c\"\r\n"
      "@FRN \"Neg\",#a\r\n@FRN \"Big\",#b\r\n@FRS \"Name\",$s\r\n"
      "@FRN \"Missing\",#k\r\n@FRS \"Missing\",$t\r\n"
      "@FWN \"A=B\",1\r\n"
      "@CED\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#a"), -250000000);
  EXPECT_EQ(Num("#b"), 1234567800000);
  EXPECT_EQ(Str("$s"), "ab\"c");
  EXPECT_EQ(Num("#k"), 42 * kFixedOne);
  EXPECT_EQ(Str("$t"), "keep");
  // A key with "=" could never be read back: it is not written.
  EXPECT_EQ(Ini(), "Game.Neg=-2.5\r\nGame.Big=12345.678\r\nGame.Name=ab\"c\r\n");
}

TEST_F(InterpreterTest, EmptySettingsKeyWritesNothing) {
  // "Game.=0" or "Game.=" could only ever be junk in the settings file.
  const char* const lines[] = {"@FWN", "@FWS", "@FWN \"\",1", "@FWS \"\",\"x\""};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    platform::ErrorLog::Clear();
    StartScript(std::string(line) + "\r\n@FWN \"After\",1\r\n@CED\r\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Ini(), "Game.After=1\r\n");
    EXPECT_EQ(Logged("HIniFile::WriteString Game."), 1);
    system_.Shutdown();
    started_ = false;
    Put("Game.INI", "");
  }
}

// ---- Data tables ----

TEST_F(InterpreterTest, DataTableCommands) {
  Put("data.txt",
      "#DT1=1,2\r\n$DT5=\"x\",\"y\"\r\n$DVL=\".\",\"#\"\r\n#DVN=0,1\r\n>#.#\r\n>.\r\n");
  StartScript(
      "@CDF #a,#b,#c,$s,$t,#g[5]\r\n@CFM #c=9\r\n"
      "@FDF \"data.txt\",1\r\n@FDN #a,#b,#c\r\n"
      "@FDF \"data.txt\",5\r\n@FDN $s\r\n@FDF \"data.txt\",10\r\n@FDN $t\r\n"
      "@FRA \"data.txt\",#g[1]\r\n@CED\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#a"), kFixedOne);
  EXPECT_EQ(Num("#b"), 2 * kFixedOne);
  EXPECT_EQ(Num("#c"), 0);  // no value left: the default
  EXPECT_EQ(Str("$s"), "x");
  // Table 10 selects nothing: the string table goes on.
  EXPECT_EQ(Str("$t"), "y");
  const FixedPoint grid[] = {0, kFixedOne, 0, kFixedOne, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Num("#g", i), grid[i]) << i;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, DataTableValuesTakeTheFirstVariablesKind) {
  Put("data.txt", "#DT0=7\r\n");
  StartScript("@CDF #a,$s\r\n@FDF \"data.txt\",0\r\n@FDN #a,$s\r\n@CED\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#a"), 7 * kFixedOne);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"型が一致しない."});
}

// ---- Debugging ----

TEST_F(InterpreterTest, DebugOutputOnlyInDebugMode) {
  Put("ErrOutPut.txt", "old lines\r\n");
  StartScript("@EOP \"before\"\r\n@EBP\r\n@EMD\r\n@EOP \"hello\"\r\n@EOP 0-2.5\r\n@EBP\r\n@CED\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Raw("game/ErrOutPut.txt"), "start.hsn  : hello\r\nstart.hsn  : -2.5\r\n");
  const auto& boxes = hp().recordingMessageBox().Records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "一時停止");
  EXPECT_EQ(boxes[0].textUtf8, "ブレイクポイント");
  EXPECT_EQ(g_script->Wait().debug_mode, 1);
}

TEST_F(InterpreterTest, DebugOutputWithoutDebugModeLeavesTheFile) {
  Put("ErrOutPut.txt", "old lines\r\n");
  StartScript("@EOP \"x\"\r\n@CED\r\n");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Raw("game/ErrOutPut.txt"), "old lines\r\n");
}

TEST_F(InterpreterTest, LongDebugLinesAreCut) {
  StartScript("@EMD\r\n@EOP \"" + std::string(400, 'x') + "\"\r\n@CED\r\n");
  EXPECT_FALSE(Frame());
  const std::string out = Raw("game/ErrOutPut.txt");
  // 254 bytes and the line feed, stored as CR LF.
  EXPECT_EQ(out, "start.hsn  : " + std::string(254 - 13, 'x') + "\r\n");
}

// ---- Menu functions ----

TEST_F(InterpreterTest, MenuFunctionsReachTheEngineAndYield) {
  struct Case {
    int number;
    int pending;
  };
  const Case cases[] = {{11, 1}, {12, 2}, {14, 4}, {15, 5}, {24, 3}, {16, 0}, {31, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    StartScript("@CDF #r\r\n@MNF " + std::to_string(c.number) + "\r\n@CFM #r=1\r\n@CED\r\n");
    system_.BlockGameMode = 0;
    // The update carries the command out (or drops it) before the step.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(system_.pending_menu_command, c.pending);
    EXPECT_EQ(Num("#r"), 0);  // the file yielded
    EXPECT_FALSE(Frame());
    EXPECT_EQ(system_.pending_menu_command, 0);
    system_.Shutdown();
    started_ = false;
  }
}

TEST_F(InterpreterTest, MenuFunctionFlagsAndQuit) {
  StartScript("@MNF 33\r\n@MNF 34\r\n@MNF 23\r\n@MNF 13\r\n@CFM 1\r\n:L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(system_.skip_read_text);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(system_.fast_forward);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(system_.requested_full_screen);
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(system_.quit_flag);
  // The quit ends the program at the next update, whatever the script holds.
  EXPECT_FALSE(Frame());
}

TEST_F(InterpreterTest, MenuCommandsAreDroppedWhileTheBlockGameRuns) {
  StartScript(":L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  system_.RequestHideWindows();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(layers_->hide_calls, 1);
  system_.BlockGameMode = 1;
  system_.RequestHideWindows();
  EXPECT_TRUE(Frame());
  system_.RequestQuickSave();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(system_.pending_menu_command, 0);
  system_.BlockGameMode = 0;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(layers_->hide_calls, 1);
}

// ---- The command groups ----

// A row whose letters the parser does not know would never run; a second row
// of the same letters would quietly replace the first.
TEST(CommandGroupsTest, EveryRowIsAKnownCommandOfItsOwnAndIsDispatched) {
  CommandSignatureTable signatures;
  signatures.Build();
  ScriptInterpreter script;
  std::set<int32_t> seen;
  for (const std::span<const CommandRow> group : CommandGroups()) {
    for (const CommandRow& row : group) {
      SCOPED_TRACE(row.letters);
      const int32_t index = CommandIndex(row.letters[0], row.letters[1], row.letters[2]);
      EXPECT_NE(signatures.Find(index), nullptr);
      EXPECT_NE(row.handler, nullptr);
      EXPECT_TRUE(seen.insert(index).second) << "two rows";
      EXPECT_TRUE(script.HasHandler(index));
    }
  }
  size_t dispatched = 0;
  for (int32_t i = 0; i < ScriptInterpreter::kHandlerCount; ++i) dispatched += script.HasHandler(i);
  EXPECT_EQ(dispatched, seen.size());
  // Commands that have a signature and do nothing in a script.
  for (const char* letters :
       {"SEA", "CCP", "CLR", "CDG", "CDW", "AES", "ACS", "AER", "ADA", "ADR"}) {
    SCOPED_TRACE(letters);
    EXPECT_FALSE(script.HasHandler(CommandIndex(letters[0], letters[1], letters[2])));
  }
}

// ---- The wait record ----

TEST(ScriptWaitRecordTest, SavedInTheOrderDebugRunningRemainingClick) {
  ScriptWaitRecord w;
  w.running = 1;
  w.remaining_time = 300;
  w.click_wait = 2;
  w.debug_mode = 5;
  platform::MemoryStream out;
  ASSERT_TRUE(w.Write(out));
  const std::vector<uint8_t> expected = {5, 0, 0, 0, 1, 0, 0, 0, 0x2C, 1, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(out.Bytes(), expected);
  platform::MemoryStream in(expected);
  ScriptWaitRecord back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back, w);
  // A cut record fails and leaves the record as it was.
  platform::MemoryStream cut(std::vector<uint8_t>(expected.begin(), expected.begin() + 10));
  ScriptWaitRecord untouched;
  EXPECT_FALSE(untouched.Read(cut));
  EXPECT_EQ(untouched, ScriptWaitRecord{});
}

}  // namespace
}  // namespace hestrel
