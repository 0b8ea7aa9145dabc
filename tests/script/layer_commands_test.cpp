// The script's layer commands on the engine's real layer manager, run
// through the interpreter frame by frame.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace hestrel
