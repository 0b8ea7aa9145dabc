// The script's layer commands on the engine's real layer manager, run
// through the interpreter frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layers/dirty_rects.h"
#include "layers/layer_manager.h"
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
