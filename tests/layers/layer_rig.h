// The engine-wide pieces the cells and layers reach, for their tests: an
// engine object with the screen size, a screen surface, the dirty-rectangle
// tracker, a picture loader that serves pictures the test makes by name and
// counts the loads, and a game folder for definition files; for the layer
// manager also a headless window that the screen presents to and the input
// state. Everything comes back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "core/input_state.h"
#include "datafile/temp_game.h"
#include "layers/dirty_rects.h"
#include "platform/app/errlog.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/text_utils.h"

namespace hestrel::test_tools {

class LayerRig : public TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    saved_system_ = g_system;
    saved_surface_ = g_screen_surface;
    saved_dirty_ = g_dirty_rects;
    g_system = &system_;
    g_screen_surface = &screen_;
    g_dirty_rects = &dirty_;
    UseScreen(640, 480, 0xFF000000);
    platform::CDIBPlane32::SetLoader([this](platform::CDIBPlane32& s, const std::string& name) {
      loads_.push_back(name);
      const auto it = pictures_.find(name);
      if (it == pictures_.end()) return -1;
      return s.SetPixels(it->second.w, it->second.h, it->second.pixels, GetLowerExtension(name) == "yga");
    });
    platform::ErrorLog::Clear();
  }
  void TearDown() override {
    platform::CDIBPlane32::SetLoader({});
    g_system = saved_system_;
    g_screen_surface = saved_surface_;
    g_dirty_rects = saved_dirty_;
    platform::ErrorLog::Clear();
    TempGame::TearDown();
  }

  // A screen of w x h filled with colour; the tracker sized for it and clear.
  void UseScreen(int32_t w, int32_t h, platform::Pixel colour) {
    system_.screen_width = w;
    system_.screen_height = h;
    screen_.SetFillColor(colour);
    screen_.CreateAndClear(w, h);
    dirty_.Init(w, h);
  }
  // A picture the loader serves under name.
  void AddPicture(const std::string& name, int32_t w, int32_t h, std::vector<platform::Pixel> pixels) {
    pictures_[name] = {w, h, std::move(pixels)};
  }
  void AddPicture(const std::string& name, int32_t w, int32_t h, platform::Pixel colour) {
    AddPicture(name, w, h, std::vector<platform::Pixel>(static_cast<size_t>(w) * h, colour));
  }
  std::vector<platform::Pixel> ScreenPixels() const {
    return {screen_.GetPixels(), screen_.GetPixels() + static_cast<size_t>(screen_.Width()) * screen_.Height()};
  }
  platform::Pixel At(int x, int y) const { return screen_.GetPixel(x, y) & 0xFFFFFF; }
  static std::string ShowRect(const platform::Rect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", r.left, r.top, r.right, r.bottom);
    return text;
  }
  // How often the error log received the message.
  static int Logged(const std::string& sjis) {
    int n = 0;
    for (const std::string& m : platform::ErrorLog::History()) n += m == sjis;
    return n;
  }

  struct Picture {
    int32_t w = 0, h = 0;
    std::vector<platform::Pixel> pixels;
  };
  HGameSystem system_;
  platform::CDIBPlane32 screen_;
  HDirtyRects dirty_;
  std::map<std::string, Picture> pictures_;
  std::vector<std::string> loads_;
  HGameSystem* saved_system_ = nullptr;
  platform::CDIBPlane32* saved_surface_ = nullptr;
  HDirtyRects* saved_dirty_ = nullptr;
};

// The screen is the engine's screen object on a headless 640 x 480 window,
// whose present log and window image show what was presented; g_input
// polls the headless scripted input.
class ManagerRig : public LayerRig {
 protected:
  void SetUp() override {
    LayerRig::SetUp();
    platform::Current().window->Create("x", 640, 480);
    draw_.SetDisplay(false, 640, 480);
    system_.screen = &draw_;
    g_screen_surface = draw_.GetSecondary();
    window().ClearPresentLog();
    saved_input_ = g_input;
    input_ = std::make_unique<HInputState>();
    g_input = input_.get();
  }
  void TearDown() override {
    g_input = saved_input_;
    input_.reset();
    system_.screen = nullptr;
    LayerRig::TearDown();
  }
  platform::headless::HeadlessPlatform& headless() {
    return static_cast<platform::headless::HeadlessPlatform&>(platform::Current());
  }
  platform::headless::MemoryWindow& window() { return headless().memoryWindow(); }

  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  platform::CDIBDraw draw_;
  std::unique_ptr<HInputState> input_;
  HInputState* saved_input_ = nullptr;
};

}  // namespace hestrel::test_tools
