// The picture keys of definition files and image specifications on
// arbitrary input: the bytes loaded as a .han file and read into a cell
// control, then taken whole as one image specification; the slots are then
// shown by cells and drawn over a small screen, and the .han's animation
// lines run for a few frames. Pictures come from a loader that makes small
// surfaces instead of reading files. The bytes are also loaded as a button
// file, whose buttons then wait for a choice over frames of input that
// sweeps the pointer and presses the keys in turn. Last, the bytes are a
// message window's definition and, cut in three, the lines of its text,
// shown over frames of the same input with a rewind asked now and then.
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
#include "platform/app/timer.h"
#include "platform/platform.h"
#include "script/script_file.h"
#include "script/variables.h"
#include "text/htx_file.h"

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

// The frames' clock, moved by hand.
class StepClock : public platform::IClock {
 public:
  uint64_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override { now += ms; }
  void SleepUntilMs(uint64_t ms) override { now = std::max(now, ms); }
  platform::LocalTime LocalNow() override { return {}; }
  uint64_t now = 0;
};
StepClock* g_clock = nullptr;

// Four cells run animations 0, 1, 2 and one the input's size picks, each
// with another number queued behind it (-1 behind the first), for six
// frames of 16, 17 and 17 ms.
void RunAnimations(HScriptFile& file, HCellControl& control, size_t size) {
  control.SetDefinitionScript(&file);
  const int32_t last = control.AddCells(4, 1);
  if (last < 3) return;
  const int32_t numbers[4] = {0, 1, 2, static_cast<int32_t>(size % 1000)};
  for (int32_t i = 0; i < 4; ++i) {
    control.SetAnimation(last - 3 + i, numbers[i]);
    control.PlayAnimation(last - 3 + i);
    control.QueueAnimation(last - 3 + i, i - 1);
  }
  for (int frame = 0; frame < 6; ++frame) {
    g_clock->now += frame % 3 == 0 ? 16 : 17;
    g_system->frame_rate.Sample();
    control.Update(1);
    control.Draw();
    g_dirty_rects->Clear();
  }
  for (int32_t i = 0; i < control.CellCount(); ++i) control.GetAnimationState(i);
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

// The bytes as a message window and as its text; frames until the display
// ends or 60 have run.
void RunWindow(std::string_view bytes) {
  HCellControl control;
  HHtxFile window(control);
  control.SetDefinitionScript(&window.Script());
  window.Script().LoadFromMemory("fuzz\\input.htx", bytes);
  window.ReadDefinitions();
  HVar variables;
  const size_t third = bytes.size() / 3;
  for (size_t i = 0; i < 3; ++i) {
    window.SetText(std::string(bytes.substr(i * third, i == 2 ? std::string_view::npos : third)), variables, i == 1);
  }
  const int32_t busy = g_system->ScriptWaitCounter;
  const bool started = window.StartDisplay() == 0;
  const uint32_t seed = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[bytes.size() - 1]);
  for (uint32_t frame = 0; frame < 60 && window.IsDisplaying(); ++frame) {
    g_sweep->Next(frame, seed);
    g_input->Poll();
    g_system->rewind_request = frame % 11 == 10;
    g_clock->now += 16;
    g_system->frame_rate.Sample();
    window.Update(1);
    control.Update(1);
    control.Draw();
    g_dirty_rects->Clear();
  }
  // A display ended gives back what it held.
  Check(window.IsDisplaying() || g_system->ScriptWaitCounter == busy);
  if (started && window.IsDisplaying()) g_system->ReleaseScript();
  g_system->rewind_request = false;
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
    auto clock = std::make_unique<StepClock>();
    g_clock = clock.get();
    p->clock = std::move(clock);
    auto sweep = std::make_unique<SweepInput>();
    g_sweep = sweep.get();
    p->input = std::move(sweep);
    platform::Install(std::move(p));
    auto* s = new HGameSystem();
    s->BuildCommandSignatureTable();
    s->frame_rate.Init();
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
    RunAnimations(file, control, size);
  }
  {
    HCellControl control;
    control.AddCgSlots(2, 0);
    LoadImageSpec(1, std::string(bytes), control);
    LoadImageSpec(0, std::string(bytes.substr(0, std::min<size_t>(bytes.size(), 80))), control);
    DrawSlots(control);
  }
  RunButtons(bytes);
  RunWindow(bytes);
  return 0;
}
