// The picture keys of definition files and image specifications on
// arbitrary input: the bytes loaded as a .han file and read into a cell
// control, then taken whole as one image specification; the slots are then
// shown by cells and drawn over a small screen. Pictures come from a loader
// that makes small surfaces instead of reading files. The bytes are also
// loaded as a button file, whose buttons then wait for a choice over frames
// of input that sweeps the pointer and presses the keys in turn.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_system.h"
#include "core/input_state.h"
#include "layers/cell_control.h"
#include "layers/cell_definitions.h"
#include "layers/dirty_rects.h"
#include "layers/hbt_file.h"
#include "platform/input/dik.h"
#include "platform/platform.h"
#include "script/script_file.h"

namespace {

using namespace hestrel;

// Message boxes answer at once; the reader shows none, the kit needs one.
class SilentBox : public platform::IMessageBox {
 public:
  platform::MbResult Show(const std::string&, const std::string&, platform::MbButtons,
                          platform::MbFlags) override {
    return platform::MbResult::kOk;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Input that moves the pointer over the screen each frame, clicks every
// fourth frame and taps the arrow keys, decide and cancel in turn.
class SweepInput : public platform::IInputSource {
 public:
  void Next(uint32_t frame, uint32_t seed) {
    frame_ = frame;
    x_ = static_cast<int>((frame * 37 + seed) % 170) - 5;
    y_ = static_cast<int>((frame * 23 + seed / 7) % 130) - 5;
  }
  bool IsKeyDown(int) const override { return false; }
  bool TakeKeyPress(int code) override {
    static constexpr int kKeys[] = {platform::DIK_UP,   platform::DIK_LEFT,   platform::DIK_DOWN,
                                    platform::DIK_RIGHT, platform::DIK_RETURN, platform::DIK_SPACE};
    return frame_ % 3 == 1 && code == kKeys[(frame_ / 3) % 6];
  }
  void MousePosition(int& x, int& y) const override {
    x = x_;
    y = y_;
  }
  void WarpMouse(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  bool IsMouseDown(int) const override { return false; }
  bool TakeMousePress(int button) override { return button == 0 && frame_ % 4 == 2; }
  bool IsJoystickDown(int) const override { return false; }

 private:
  uint32_t frame_ = 0;
  int x_ = 0, y_ = 0;
};

SweepInput* g_sweep = nullptr;

// The bytes as a button file on a control at a small origin, then frames of
// the wait; every cell's animation is stopped now and then, so that presses
// end. Then the state changes over a few numbers.
void RunButtons(std::string_view bytes) {
  HCellControl control;
  HHbtFile hbt(control);
  control.SetDefinitionScript(&hbt.Script());
  hbt.Script().LoadFromMemory("fuzz\\input.hbt", bytes);
  hbt.ReadDefinitions();
  control.SetOrigin(static_cast<int32_t>(bytes.size() % 7), 3);
  const uint32_t seed = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
  control.BeginButtonWait();
  for (uint32_t frame = 0; frame < 24; ++frame) {
    g_sweep->Next(frame, seed);
    g_input->Poll();
    control.Update(1);
    if (frame % 5 == 4) {
      for (int32_t i = 0; i < control.CellCount(); ++i) control.StopAnimation(i);
    }
    if (!control.IsButtonWaiting()) control.BeginButtonWait();
  }
  for (int32_t n = -2; n < 6; ++n) {
    control.SetButtonOn(n, n & 1);
    control.SetButtonEnabled(n, n != 2);
    control.SetButtonVisible(n, n != 3);
    control.SetButtonReport(n, false);
    control.SetHandleButton(n);
  }
  control.PushButtonInput();
  control.PopButtonInput();
  control.PopButtonInput();
  control.EndButtonWait();
  g_dirty_rects->Clear();
}

// Shows every slot (the first 64) in a cell and draws them all.
void DrawSlots(HCellControl& control) {
  const int32_t n = std::min(control.SlotCount(), 64);
  if (n > 0) control.AddCells(n, 0);
  for (int32_t i = 0; i < n; ++i) control.SetCell(i, i, 3 * i - 20, 2 * i - 10);
  g_dirty_rects->Mark(0, 0, 160, 120);
  control.Draw();
  g_dirty_rects->Clear();
  for (int32_t i = 0; i < control.SlotCount(); ++i) {
    int32_t w = -1, h = -1;
    control.GetCgSize(i, w, h);
    control.GetCgPixel(i, 1, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HGameSystem* system = [] {
    auto p = std::make_unique<platform::Platform>();
    p->messageBox = std::make_unique<SilentBox>();
    auto sweep = std::make_unique<SweepInput>();
    g_sweep = sweep.get();
    p->input = std::move(sweep);
    platform::Install(std::move(p));
    auto* s = new HGameSystem();
    s->screen_width = 160;
    s->screen_height = 120;
    g_system = s;
    g_screen_surface = new platform::CDIBPlane32();
    g_screen_surface->CreateAndClear(160, 120);
    g_dirty_rects = new HDirtyRects();
    g_dirty_rects->Init(160, 120);
    g_input = new HInputState();
    // A picture of a few pixels whose size follows its name.
    platform::CDIBPlane32::SetLoader([](platform::CDIBPlane32& surface, const std::string& name) {
      if (name.empty() || name.back() == 'x') return -1;  // a missing file
      const int w = 1 + static_cast<int>(name.size() % 13), h = 1 + static_cast<int>(name[0] & 7);
      return surface.SetPixels(w, h, std::vector<platform::Pixel>(static_cast<size_t>(w) * h, 0x80FF8040u),
                               name.back() == 'a');
    });
    return s;
  }();
  Check(system != nullptr);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    HScriptFile file;
    file.LoadFromMemory("fuzz\\input.han", bytes);
    HCellControl control;
    ReadCellDefinitions(file, control, static_cast<int32_t>(size % 3));
    Check(control.SlotCount() <= HCellControl::kMaxCount);
    DrawSlots(control);
  }
  {
    HCellControl control;
    control.AddCgSlots(2, 0);
    LoadImageSpec(1, std::string(bytes), control);
    LoadImageSpec(0, std::string(bytes.substr(0, std::min<size_t>(bytes.size(), 80))), control);
    DrawSlots(control);
  }
  RunButtons(bytes);
  return 0;
}
