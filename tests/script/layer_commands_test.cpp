// The script's layer commands on the engine's real layer manager, run
// through the interpreter frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bgm_player.h"
#include "core/sound_effects.h"
#include "core/voice_player.h"
#include "layers/dialog_screen.h"
#include "layers/dirty_rects.h"
#include "layers/layer_manager.h"
#include "platform/audio/audio_fixtures.h"
#include "script/interpreter_rig.h"

namespace hestrel {
namespace {

class LayerCommandsTest : public test_tools::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    real_layers_ = true;
  }
  HLayer* Layer(int32_t n) { return g_layers->FindLayer(n); }
  // Runs frames as the program does (the update, then the layers' draw)
  // until the script has set #r, at most limit; the frame it did so in, or
  // 0.
  int FrameOfR(int limit = 300) {
    for (int f = 1; f <= limit; ++f) {
      Frame();
      if (Num("#r") != 0) return f;
      g_layers->Draw();
    }
    return 0;
  }
};

TEST_F(LayerCommandsTest, LoadPlaceUnloadAndShow) {
  StartScript(
      "@LLD 0,\"<640*480:000010>\"\r\n"
      "@LLP 1,30,40,\"<4*4:FF0000>\"\r\n"  // nothing loaded before: the position needs the load first
      "@LLD 2,\"<4*4>\"\r\n@LCL 2\r\n"
      "@LLD 3,\"<4*4>\"\r\n@LLD 4,\"<4*4>\"\r\n"
      "@LUD\r\n"
      "@FWN \"After\",1\r\n"
      "@LLD 3,\"<4*4>\"\r\n@LDA\r\n"
      "@CWT 100000\r\n");
  EXPECT_TRUE(Frame());
  ASSERT_NE(Layer(1), nullptr);
  EXPECT_EQ(Layer(0)->ShownKind(), kKindPicture);
  EXPECT_EQ(Layer(1)->ShownControl().OriginX(), 30);
  EXPECT_EQ(Layer(1)->ShownControl().OriginY(), 40);
  EXPECT_EQ(Layer(2)->ShownKind(), kKindNone) << "@LCL emptied its next set";
  EXPECT_EQ(Layer(4)->ShownKind(), kKindPicture);
  EXPECT_EQ(Ini().find("Game.After"), std::string::npos) << "@LUD yields";
  EXPECT_TRUE(Frame());
  EXPECT_NE(Ini().find("Game.After=1"), std::string::npos);
  EXPECT_EQ(Layer(3)->NextKind(), kKindNone) << "@LDA emptied every next set";
  EXPECT_EQ(Layer(3)->ShownKind(), kKindPicture);
  EXPECT_EQ(g_layers->LayerCount(), 5);
  // The engine's frame draws and presents the layers; its shutdown removes
  // their cells while the tracker they mark still exists.
  system_.Draw();
  EXPECT_EQ(g_screen_surface->GetPixel(31, 41) & 0xFFFFFF, 0xFF0000u);
}

// An animation set of two pictures: :1 gives an end and a pause value,
// shows slot 1 and waits; :2 takes the queue after a wait; :5 and :6 set
// their numbers as state values, without @AES.
constexpr char kAnimations[] =
    "#CGN=2\r\n$CGF=\"<4*4:FF0000>\",\"<8*8:00FF00>\"\r\n#ALL=0,0,1,1\r\n"
    ":1\r\n@AES 8,9\r\n@ACS 3\r\n@ADR 1,2,3\r\n@CWT 100000\r\n"
    ":2\r\n@CWT 20\r\n@CCP\r\n@CWT 100000\r\n"
    ":5\r\n@ACS 5\r\n@CWT 100000\r\n"
    ":6\r\n@ACS 6\r\n@CWT 100000\r\n";

TEST_F(LayerCommandsTest, ScreenEffectsHoldTheScriptForTheirFrames) {
  struct Case {
    const char* lines;  // after a background is loaded
    int frame;          // the frame in which the line after them runs
  };
  // Frame 1 runs the lines; a transition or flash of n frames is drawn
  // after frames 1 to n and the script goes on in frame n + 1.
  const Case cases[] = {
      {"@LUD\r\n", 2},                              // a cut: the next frame, no hold
      {"@LUT 5,16\r\n@LUD\r\n", 17},                // levels 16, 32, ..., 256
      {"@LUT 46,300\r\n@LUD\r\n", 2},               // one frame at 256
      {"@LUT 5,0\r\n@LUD\r\n", 257},                // a step of 0 rises by 1
      {"@LUT 72,16\r\n@LUD\r\n", 2},                // no pattern: a cut
      {"@LUT 103,128\r\n@LUD\r\n", 3},              // a flash entry as a transition
      {"@LUT 5,16\r\n@LUT 0,16\r\n@LUD\r\n", 2},    // the last @LUT holds
      {"@LUD\r\n@LEF 2,8\r\n", 34},                   // 32 flash frames after the cut's
      {"@LUD\r\n@LEF 5,32\r\n", 10},                  // the shake's steps 4, 8, ..., 32
      {"@LUD\r\n@LEF 0,8\r\n", 3},                    // no flash; @LEF still yields
      {"@LUD\r\n@LEF 7,8\r\n", 3},
      {"@LDT 7,16\r\n@LUD\r\n", 2},                 // only the dialog screen's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StartScript(std::string("@CDF #r\r\n@LLD 0,\"<640*480:000080>\"\r\n") + c.lines +
                "@CFM #r=1\r\n@CWT 100000\r\n");
    EXPECT_EQ(FrameOfR(), c.frame);
    EXPECT_EQ(g_layers->GetSceneState(), 0);
    EXPECT_EQ(system_.ScriptWaitCounter, 0);
    EXPECT_EQ(Layer(0)->ShownKind(), kKindPicture);
    EXPECT_FALSE(g_layers->HasPlanes());
    system_.Shutdown();
    started_ = false;
  }
}

// A dialog that records what it is given and has nothing to show, so its
// screen closes at once.
struct DialogRecord {
  std::string file;
  std::vector<std::string> lines;
  bool report = false;
  const HVar* variables = nullptr;
};

class RecordingDialog : public HDialogObject {
 public:
  RecordingDialog(HCellControl& control, DialogRecord& record) : HDialogObject(control), record_(record) {}
  HScriptFile& Script() override { return script_; }
  int32_t Load(const std::string& fileName) override {
    record_.file = fileName;
    return 0;
  }
  void SetChoiceReport(bool report) override { record_.report = report; }
  void SetText(const std::string& line, HVar& variables, bool) override {
    record_.lines.push_back(line);
    record_.variables = &variables;
  }
  int32_t StartDisplay() override { return 1; }
  void HoldInput() override {}
  void ReleaseInput() override {}
  void FrameStep() override {}
  bool IsDisplaying() const override { return false; }

 private:
  DialogRecord& record_;
  HScriptFile script_;
};

TEST_F(LayerCommandsTest, DialogCommandOpensThePlainDialogScreen) {
  struct Case {
    const char* name;
    bool maker;
    const char* transition;  // the @LDT line, or ""
    int frame;               // the frame in which the line after @LDG runs
  };
  // Without a dialog window the screen closes at once: in the next frame,
  // or after the transition into it (two frames at step 128) without one
  // out of it.
  const Case cases[] = {
      {"no dialog window", false, "", 2},
      {"no dialog window, with @LDT", false, "@LDT 7,128\r\n", 4},
      {"a dialog with nothing to show", true, "", 2},
  };
  DialogRecord record;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = {};
    HLayer::SetDialogMaker(c.maker ? HDialogMaker([&record](HCellControl& control) {
      return std::make_unique<RecordingDialog>(control, record);
    })
                                   : HDialogMaker{});
    StartScript(std::string("@CDF #r,$two\r\n@CFM $two=\"second\"\r\n@LLD 0,\"<640*480:000080>\"\r\n@LUD\r\n") +
                c.transition + "@LDG \"q.hdg\",\"first\",$two,\"third\"\r\n@CFM #r=1\r\n@CWT 100000\r\n");
    system_.last_chosen_button = 5;
    EXPECT_EQ(FrameOfR(), 1 + c.frame);
    EXPECT_EQ(system_.last_chosen_button, -2) << "as cancelled";
    EXPECT_EQ(system_.ScriptWaitCounter, 0);
    EXPECT_EQ(g_layers->GetSceneState(), 0);
    EXPECT_EQ(Layer(0)->ShownKind(), kKindPicture);
    EXPECT_EQ(Logged("@LDG q.hdg: dialogs are not built yet"), c.maker ? 0 : 1);
    if (c.maker) {
      EXPECT_EQ(record.file, "q.hdg");
      EXPECT_EQ(record.lines, (std::vector<std::string>{"first", "second", "third"}));
      EXPECT_TRUE(record.report);
      EXPECT_EQ(record.variables, &g_script->Variables());
    }
    system_.Shutdown();
    started_ = false;
    platform::ErrorLog::Clear();
  }
  HLayer::SetDialogMaker({});
}

TEST_F(LayerCommandsTest, SavePointsEmptyTheNextSetsAndTakeTheSnapshot) {
  const platform::audio_test::Bytes wav = platform::audio_test::DcWav(22050, 5000);
  for (const char* name : {"song.wav", "other.wav", "line.wav"}) Put(name, std::string(wav.begin(), wav.end()));
  Put("fx.hse", "$SEF=\"line.wav\"\r\n");
  StartScript(
      "@CDF #r\r\n"
      "@SML \"song.wav\"\r\n@SME\r\n@SVL \"line.wav\"\r\n@SVP\r\n@SEL \"fx.hse\"\r\n"
      "@LLD 1,\"<4*4>\"\r\n@LCS \"Chapter 1\"\r\n@LUD\r\n"          // lines 6 to 8
      "@SML \"other.wav\"\r\n@SME\r\n@LLD 2,\"<4*4>\"\r\n@LCA\r\n@LUD\r\n"  // lines 9 to 13
      "@CWT 100000\r\n");
  // The state the players would save: their records as written.
  auto music = [] {
    platform::MemoryStream out;
    g_bgm->WriteState(out);
    return std::string(out.Bytes().begin(), out.Bytes().end());
  };
  EXPECT_EQ(music().find("song.wav"), std::string::npos) << "nothing remembered before a save point";
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Layer(1)->ShownKind(), kKindNone) << "@LUD found the next set emptied";
  EXPECT_EQ(system_.save_memo, "Chapter 1");
  EXPECT_EQ(Str("$_sm"), "Chapter 1");
  ASSERT_EQ(g_script->SavePositions().size(), 1u);
  EXPECT_EQ(g_script->SavePositions()[0].line, 8) << "the line after @LCS";
  EXPECT_NE(music().find("song.wav"), std::string::npos);
  platform::MemoryStream voice;
  g_voice->WriteState(voice);
  EXPECT_NE(std::string(voice.Bytes().begin(), voice.Bytes().end()).find("line.wav"), std::string::npos);
  EXPECT_EQ(g_effects->RememberedName(), "fx.hse");

  g_layers->Draw();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Layer(2)->ShownKind(), kKindNone);
  EXPECT_EQ(system_.save_memo, "Chapter 1") << "@LCA keeps the memo";
  EXPECT_EQ(Str("$_sm"), "Chapter 1");
  ASSERT_EQ(g_script->SavePositions().size(), 1u);
  EXPECT_EQ(g_script->SavePositions()[0].line, 13);
  EXPECT_NE(music().find("other.wav"), std::string::npos);
  EXPECT_TRUE(platform::ErrorLog::History().empty());
}

TEST_F(LayerCommandsTest, AnimationCommands) {
  struct Case {
    const char* name;
    const char* lines;  // after the set is shown; each ends by storing into #v
    FixedPoint raw;     // #v as stored, unscaled
  };
  const Case cases[] = {
      {"@APT plays", "@APT 0,1,1\r\n@CWT 20\r\n@ASV 0,1,#v\r\n", IntToFixed(3)},
      {"@APS gives the pause value", "@APT 0,1,1\r\n@CWT 20\r\n@APS 0,1\r\n@ASV 0,1,#v\r\n", IntToFixed(9)},
      {"@APL restores the value", "@APT 0,1,1\r\n@CWT 20\r\n@APS 0,1\r\n@APL 0,1\r\n@ASV 0,1,#v\r\n",
       IntToFixed(3)},
      {"@AST gives the end value", "@APT 0,1,1\r\n@CWT 20\r\n@AST 0,1\r\n@ASV 0,1,#v\r\n", IntToFixed(8)},
      {"@AST without @AES gives -1.0", "@APT 0,1,6\r\n@CWT 20\r\n@AST 0,1\r\n@ASV 0,1,#v\r\n", -kFixedOne},
      {"@ASV without an animation", "@APT 0,0,1\r\n@ASV 0,1,#v\r\n", -1},
      {"@ASV on an empty layer", "@ASV 3,1,#v\r\n", -1},
      {"a number without a label shows its slot", "@APT 0,1,9\r\n@CWT 20\r\n@ASV 0,1,#v\r\n", 0},
      {"@APE on a stopped cell starts at once", "@APE 0,1,5\r\n@CWT 20\r\n@ASV 0,1,#v\r\n", IntToFixed(5)},
      {"@APE queues on a running cell, the last first",
       "@APT 0,1,2\r\n@APE 0,1,5\r\n@APE 0,1,6\r\n@CWT 50\r\n@ASV 0,1,#v\r\n", IntToFixed(6)},
      {"@ALC, @AHC and @ASV on a layer without animations", "@ALC 2,0,1,1\r\n@AHC 2,1\r\n@ASV 2,0,#v\r\n", -1},
  };
  Put("a.han", kAnimations);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartScript(std::string("@CDF #v\r\n@LLD 0,\"a.han\"\r\n@AHC 0,2\r\n@AHC 0,5\r\n@LLD 2,\"<4*4>\"\r\n@LUD\r\n") +
                c.lines + "@CWT 100000\r\n");
    for (int i = 0; i < 8; ++i) {
      Frame();
      g_layers->Draw();
    }
    EXPECT_EQ(Layer(0)->ShownControl().CellCount(), 2) << "cells only when there are none";
    EXPECT_EQ(Num("#v"), c.raw);
    system_.Shutdown();
    started_ = false;
  }
}

TEST_F(LayerCommandsTest, AnimationOffsetsMoveTheCellsPictures) {
  Put("a.han", kAnimations);
  StartScript("@LLD 0,\"a.han\"\r\n@AHC 0,2\r\n@LUD\r\n@ALC 0,1,1,1\r\n@APT 0,1,1\r\n@ALC 0,1,7,9\r\n@CWT 100000\r\n");
  for (int i = 0; i < 3; ++i) {
    Frame();
    g_layers->Draw();
  }
  const HCellControl& c = Layer(0)->ShownControl();
  EXPECT_EQ(c.CellSlot(1), 1);
  EXPECT_EQ(c.CellState(1)->x, 9);
  EXPECT_EQ(c.CellState(1)->y, 12);
  EXPECT_EQ(c.AnimationState(0), nullptr);
  EXPECT_EQ(g_screen_surface->GetPixel(9, 12) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(LayerCommandsTest, NegativeAndTooLargeLayerNumbersDoNothing) {
  StartScript("@LLD -1,\"<4*4>\"\r\n@LLP 2000000000,0,0,\"<4*4>\"\r\n@LCL -5\r\n@LUD\r\n@CWT 100000\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(g_layers->LayerCount(), 0);
  EXPECT_EQ(platform::ErrorLog::History().size(), 1u);
}

TEST_F(LayerCommandsTest, TheTrackerFollowsTheGameScreenAndOutlivesTheLayers) {
  StartScript("@LLD 0,\"<4*4>\"\r\n@LUD\r\n@CWT 100000\r\n", "#GWS=650,490\r\n");
  ASSERT_NE(g_dirty_rects, nullptr);
  EXPECT_EQ(g_dirty_rects->Columns(), 17);
  EXPECT_EQ(g_dirty_rects->Rows(), 13);
  EXPECT_TRUE(Frame());
  system_.Shutdown();
  started_ = false;
  EXPECT_EQ(g_dirty_rects, nullptr);
  EXPECT_EQ(g_layers, nullptr);
}

// The x of every glyph cell of a layer's shown control (the place cells
// have group key 0), in draw order.
std::vector<int32_t> GlyphXs(HLayer& layer) {
  std::vector<int32_t> xs;
  const HCellControl& c = layer.ShownControl();
  for (int32_t i = 0; i < c.CellCount(); ++i) {
    if (c.CellState(i)->group_key != 0) xs.push_back(c.CellState(i)->x);
  }
  return xs;
}

TEST_F(LayerCommandsTest, StaticTextCommandsChangeAndRefreshTheTexts) {
  Put("texts.hst", "$STT=\"S{#sco}\",\"b\"\r\n#STP=1,0,100\r\n");
  StartScript(
      "@CDF #sco\r\n@CFM #sco=7\r\n"
      "@LLD 1,\"texts.hst\"\r\n@LUD\r\n"
      "@CFM #sco=42\r\n@TUD 1\r\n"
      "@TCT 1,1,\"xy\"\r\n@TCP 1,0,100,50\r\n@TCV 1,1,0\r\n@TCT 1,9,\"z\"\r\n@TUD 1\r\n"
      "@TUD 0\r\n@CWT 100000\r\n");
  EXPECT_TRUE(Frame());
  HLayer& layer = *Layer(1);
  ASSERT_EQ(layer.ShownKind(), kKindHst);
  EXPECT_EQ(GlyphXs(layer), (std::vector<int32_t>{0, 14, 0})) << "S7, then b";
  EXPECT_TRUE(Frame());
  EXPECT_EQ(GlyphXs(layer), (std::vector<int32_t>{0, 14, 28, 0})) << "@TUD yields after the new value";
  int32_t w = 0, h = 0;
  layer.GetStaticTextSize(0, w, h);
  EXPECT_EQ(w, 56);
  EXPECT_EQ(h, 57);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(GlyphXs(layer), (std::vector<int32_t>{100, 114, 128})) << "moved; item 1 hidden";
  EXPECT_EQ(layer.ShownControl().CellState(0)->y, 50);
  w = -1;
  layer.GetStaticTextSize(9, w, h);
  EXPECT_EQ(w, -1) << "no item 9";
  EXPECT_TRUE(Frame()) << "@TUD on a layer without static texts does nothing";
  EXPECT_TRUE(platform::ErrorLog::History().empty());
}

TEST_F(LayerCommandsTest, RoleAndHideListCommands) {
  struct Case {
    const char* lines;
    std::vector<int32_t> hideList;
    int32_t messageLayer, buttonLayer;
  };
  // Layers 1 and 3 show buttons, 4 and 6 message windows; without a role
  // the highest is taken.
  const Case cases[] = {
      {"", {}, 6, 3},
      {"@LTT 4\r\n@LTB 1\r\n", {}, 4, 1},
      {"@LTB 5\r\n", {}, 6, 3},  // a role layer showing another kind is passed over
      {"@LSH 4,5\r\n", {5, 4}, 6, 3},
      {"@LSH 4,5\r\n@LSH 7\r\n", {7}, 6, 3},
      {"@LSH 4,5\r\n@LSH\r\n", {}, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StartScript(std::string("@LLD 1,\"a.hbt\"\r\n@LLD 3,\"b.hbt\"\r\n@LLD 4,\"a.htx\"\r\n@LLD 6,\"b.htx\"\r\n"
                            "@LLD 5,\"<4*4>\"\r\n@LUD\r\n") +
                c.lines + "@CWT 100000\r\n");
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_layers->HideList(), c.hideList);
    EXPECT_EQ(g_layers->FindLayerByKind(HLayerManager::kKindMessage), c.messageLayer);
    EXPECT_EQ(g_layers->FindLayerByKind(HLayerManager::kKindButtons), c.buttonLayer);
    system_.Shutdown();
    started_ = false;
  }
}

}  // namespace
}  // namespace hestrel
