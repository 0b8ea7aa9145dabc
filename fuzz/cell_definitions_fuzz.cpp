// The picture keys of definition files and image specifications on
// arbitrary input: the bytes loaded as a .han file and read into a cell
// control, then taken whole as one image specification; the slots are then
// shown by cells and drawn over a small screen. Pictures come from a loader
// that makes small surfaces instead of reading files.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_system.h"
#include "layers/cell_control.h"
#include "layers/cell_definitions.h"
#include "layers/dirty_rects.h"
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
    platform::Install(std::move(p));
    auto* s = new HGameSystem();
    s->screen_width = 160;
    s->screen_height = 120;
    g_system = s;
    g_screen_surface = new platform::CDIBPlane32();
    g_screen_surface->CreateAndClear(160, 120);
    g_dirty_rects = new HDirtyRects();
    g_dirty_rects->Init(160, 120);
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
  return 0;
}
