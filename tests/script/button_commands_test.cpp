// The script's button commands on the engine's real layer manager, run
// through the interpreter frame by frame: the wait for a choice and the
// buttons' state changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/layer_manager.h"
#include "script/interpreter_rig.h"

namespace hestrel {
namespace {

class ButtonCommandsTest : public test_tools::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    real_layers_ = true;
  }
  // One frame of the engine: its update (the poll and the script), then
  // the layers' update and drawing.
  void Tick() {
    Frame();
    system_.Draw();
  }
  HCellControl& Buttons() { return g_layers->FindLayer(0)->ShownControl(); }
  const HButtonRecord& Button(int32_t number) {
    const HButtonRecord* r = Buttons().GetButtonRecord(number);
    EXPECT_NE(r, nullptr) << number;
    static const HButtonRecord none;
    return r ? *r : none;
  }
};

TEST_F(ButtonCommandsTest, TheButtonCommands) {
  // Push button 1 at (100, 50), 80 x 40, without a press animation, and
  // toggle 3 on layer 0; a picture on layer 1.
  Put("b.hbt", "#BMN=1\r\n#BMS=3\r\n#BPS=1,100,50\r\n#BAB=1,80,40\r\n#BNP=1,-1,10,11,-1\r\n");
  struct Row {
    const char* lines;
    std::function<void()> after;  // frames of its own, then what must hold
  };
  const std::vector<Row> rows = {
      {"@BSW\r\n@CLS #c",
       [this] {
         EXPECT_TRUE(g_layers->IsAnyLayerBusy());
         hp().scriptedInput().MouseMove(110, 60);
         hp().scriptedInput().MouseDown(0);
         hp().scriptedInput().MouseUp(0);
         Tick();
         EXPECT_EQ(system_.last_chosen_button, 1) << "written in the frame of the press";
         // The choice report is on from the start, so the value reaches
         // the script's choice value.
         EXPECT_EQ(system_.choice_value, 1);
         EXPECT_EQ(Num("#c"), 0);
         Tick();  // the wait ends
         Tick();  // the script goes on
         EXPECT_EQ(Num("#c"), kFixedOne);
         EXPECT_FALSE(g_layers->IsAnyLayerBusy());
       }},
      {"@BCO 0,3,1", [this] { EXPECT_EQ(system_.on_buttons, std::vector<int32_t>{3}); }},
      {"@BCO 1,3,0", [this] { EXPECT_EQ(system_.on_buttons, std::vector<int32_t>{3}) << "a layer without buttons"; }},
      {"@BCO 5000,3,0", [this] { EXPECT_EQ(system_.on_buttons, std::vector<int32_t>{3}) << "no such layer"; }},
      {"@BCE 0,1,0", [this] { EXPECT_FALSE(Button(1).enabled); }},
      {"@BCE -1,1,1", [this] { EXPECT_FALSE(Button(1).enabled) << "a negative layer"; }},
      {"@BCH 0,3,0", [this] { EXPECT_FALSE(Button(3).visible); }},
      {"@BCN 0,3,1", [this] { EXPECT_TRUE(Button(3).decidable); }},
      {"@BCR 0,1,0",
       [this] {
         EXPECT_FALSE(Button(1).report);
         EXPECT_TRUE(Buttons().ButtonSettings().outside_report);
       }},
      // -1 and -2 switch the reports of the settings off, whatever the flag.
      {"@BCR 0,-1,1",
       [this] {
         EXPECT_FALSE(Buttons().ButtonSettings().outside_report);
         EXPECT_TRUE(Buttons().ButtonSettings().cancel_report);
       }},
      {"@BCR 0,-2,1", [this] { EXPECT_FALSE(Buttons().ButtonSettings().cancel_report); }},
  };
  // Each row's lines, then a wait that ends the frame. A wait with no button
  // layer only logs.
  std::string script = "@CDF #c\r\n@BSW\r\n@LLD 0,\"b.hbt\"\r\n@LLD 1,\"<4*4>\"\r\n@LUD\r\n";
  for (const Row& row : rows) script += std::string(row.lines) + "\r\n@CWT 0\r\n";
  StartScript(script + "@CWT 100000\r\n");
  Tick();
  EXPECT_EQ(Logged(kNoButtonLayer), 1);
  ASSERT_NE(g_layers->FindLayer(0), nullptr) << "the wait without a button layer does not yield";
  ASSERT_EQ(g_layers->FindLayer(0)->ShownKind(), kKindHbt);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    Tick();
    row.after();
  }
  EXPECT_EQ(g_layers->LayerCount(), 2);
}

}  // namespace
}  // namespace hestrel
