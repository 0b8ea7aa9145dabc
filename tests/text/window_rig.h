// A whole engine around one message window, run a frame at a time: the
// window file on layer 0 of the real layer manager, the script's lines
// after it, a frame period of 16 ms on the fake clock, the scripted input,
// the voice player over the null audio device and the headless box font (a
// single-byte glyph is 14 x 28 at the default size 28, one pixel of feed
// under each line). Helpers read the window's letters off its cell control.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "layers/layer_manager.h"
#include "platform/input/dik.h"
#include "script/interpreter_rig.h"
#include "text/htx_file.h"

namespace hestrel::test_tools {

class WindowRig : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    real_layers_ = true;
  }

  // Writes the window as w.htx and starts a script that shows it on layer
  // 0 and then runs the lines given; the window is shown in the first
  // frame, which this runs, and the lines start in the next.
  void Play(const std::string& htx, const std::string& lines, const std::string& definition = "") {
    Put("w.htx", htx);
    StartScript("@LLD 0,\"w.htx\"\r\n@LUD\r\n" + lines, definition);
    // Every frame is the 16 ms that Frame moves the clock: the pacing of
    // the draw never sleeps.
    system_.frame_rate.SetPeriod(16);
    system_.frame_rate.SetFPS(1000);
    Tick();
    ASSERT_FALSE(Window().IsDisplaying());
  }
  // Ends the running game (which writes its files), so that a table can
  // start one per row on the same engine object.
  void Fresh() {
    if (started_) system_.Shutdown();
    started_ = false;
    system_.SetDefaults();
    platform::ErrorLog::Clear();
  }
  // One frame: the engine's update (input, script), then the layers'.
  void Tick(Press press = kNone) {
    Frame(16, press);
    system_.Draw();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }

  HHtxFile& Window() {
    HLayer* layer = g_layers ? g_layers->FindLayer(0) : nullptr;
    HHtxFile* window = layer ? layer->ShownMessageWindow() : nullptr;
    if (!window) {
      ADD_FAILURE() << "no message window on layer 0";
      static HCellControl none;
      static HHtxFile empty(none);
      return empty;
    }
    return *window;
  }
  HCellControl& Control() { return g_layers->FindLayer(0)->ShownControl(); }

  // The letter cells, in draw order.
  std::vector<int32_t> LetterCells() {
    std::vector<int32_t> keys;
    for (int32_t n = 0; n < 64; ++n) {
      if (Window().LineCellKey(n) >= 0) keys.push_back(Window().LineCellKey(n));
    }
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Control().CellCount(); ++i) {
      const int32_t key = Control().CellState(i)->group_key;
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) out.push_back(i);
    }
    return out;
  }
  int Letters() { return static_cast<int>(LetterCells().size()); }
  // Where the k-th letter stands, relative to the window's origin.
  std::pair<int32_t, int32_t> LetterAt(int k) {
    const std::vector<int32_t> cells = LetterCells();
    if (k < 0 || static_cast<size_t>(k) >= cells.size()) return {-999, -999};
    const HCellDrawState& s = *Control().CellState(cells[static_cast<size_t>(k)]);
    return {s.x, s.y};
  }
  // The colour (0xRRGGBB) of the k-th letter's ink.
  uint32_t LetterColour(int k) {
    const std::vector<int32_t> cells = LetterCells();
    if (k < 0 || static_cast<size_t>(k) >= cells.size()) return 0xDEAD0000;
    const HCell* slot = Control().Slot(Control().CellSlot(cells[static_cast<size_t>(k)]));
    if (!slot || !slot->surface) return 0xDEAD0001;
    const platform::CDIBPlane32& s = *slot->surface;
    for (int y = 0; y < s.Height(); ++y) {
      for (int x = 0; x < s.Width(); ++x) {
        if ((s.GetPixel(x, y) >> 24) == 0xFF) return s.GetPixel(x, y) & 0xFFFFFF;
      }
    }
    return 0xDEAD0002;
  }
  // The icon cell's animation number (-1 for none) and offset.
  int32_t IconAnimation() {
    const HCellAnimationState* a = Control().AnimationState(Window().IconCellIndex());
    return a ? a->animation_number : -1;
  }
  std::pair<int32_t, int32_t> IconPlace() {
    const HCellAnimationState* a = Control().AnimationState(Window().IconCellIndex());
    return a ? std::pair{a->current.offset_x, a->current.offset_y} : std::pair{-999, -999};
  }
  void Click(int x, int y) {
    hp().scriptedInput().MouseMove(x, y);
    hp().scriptedInput().MouseDown(0);
    hp().scriptedInput().MouseUp(0);
  }
};

}  // namespace hestrel::test_tools
