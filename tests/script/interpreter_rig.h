// A whole engine for script tests, run a frame at a time: a fresh headless
// platform, a temporary game folder whose start script the test writes, the
// engine object started and initialised on it, and a layer manager double
// with one message-window layer that can be made busy or not idle.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_system.h"
#include "core/input_state.h"
#include "datafile/temp_game.h"
#include "layers/layer_manager.h"
#include "platform/app/app_startup.h"
#include "platform/app/errlog.h"
#include "platform/audio/audio_rig.h"
#include "platform/graphics/screen.h"
#include "platform/headless/headless.h"
#include "platform/input/dik.h"
#include "platform/platform.h"
#include "platform/text/sjis.h"
#include "script/interpreter.h"

namespace hestrel::test_tools {

class FakeLayer : public HLayer {
 public:
  void SetText(const std::string& line, HVar&, bool alreadyRead) override {
    lines.push_back(line);
    read_flags.push_back(alreadyRead);
  }
  std::vector<std::string> lines;
  std::vector<bool> read_flags;
};

class FakeLayers : public HLayerManager {
 public:
  int32_t FindLayerByKind(int32_t kind) override {
    return kind == kKindMessage && has_message_window ? 0 : -1;
  }
  HLayer* GetLayer(int32_t index) override { return index == 0 ? &message : nullptr; }
  bool StartInput(int32_t kind) override {
    inputs.push_back(kind);
    busy_frames_left = busy_frames;
    return true;
  }
  // Busy for busy_frames questions after each StartInput.
  bool IsAnyLayerBusy() override {
    if (busy_frames_left <= 0) return false;
    --busy_frames_left;
    return true;
  }
  int32_t GetSceneState() override { return scene_state; }
  void UnloadAll() override { ++unload_calls; }
  void HideLayersUntilClick() override { ++hide_calls; }

  bool has_message_window = true;
  int busy_frames = 0;
  int busy_frames_left = 0;
  int32_t scene_state = 0;
  int unload_calls = 0;
  int hide_calls = 0;
  std::vector<int32_t> inputs;
  FakeLayer message;
};

class InterpreterTest : public TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    saved_system_ = g_system;
    g_system = &system_;
    platform::ErrorLog::Clear();
  }
  void TearDown() override {
    if (started_) system_.Shutdown();
    g_system = saved_system_;
    platform::ErrorLog::Clear();
    TempGame::TearDown();
  }

  // Writes the game definition with the start script and starts the engine.
  // The layer manager becomes the double unless real_layers_ is set.
  void Start(const std::string& startScript, const std::string& extraDefinition = "") {
    Put("Game.HSK", "$GSS=\"" + startScript + "\"\r\n" + extraDefinition);
    platform::AppStartup::SetProgram(Host("game"), "Game.exe");
    system_.Startup();
    screen_.SetDisplay(false, 640, 480);
    system_.Init(&screen_, nullptr, nullptr, nullptr);
    started_ = true;
    if (real_layers_) return;
    auto layers = std::make_unique<FakeLayers>();
    layers_ = layers.get();
    system_.ReplaceLayerManager(std::move(layers));
  }
  // Starts with the script text as start.hsn.
  void StartScript(const std::string& text, const std::string& extraDefinition = "") {
    Put("start.hsn", text);
    Start("start.hsn", extraDefinition);
  }

  enum Press { kNone, kDecide, kCancel };
  // One frame of ms milliseconds; returns what the engine's update returns.
  bool Frame(uint32_t ms = 16, Press press = kNone) {
    hp().fakeClock().Advance(ms);
    // The sound players' mixing runs in the pump's idle tasks.
    pump_.PumpMessage();
    if (press == kDecide) hp().scriptedInput().Tap(platform::DIK_RETURN);
    if (press == kCancel) hp().scriptedInput().Tap(platform::DIK_SPACE);
    system_.IsActive();
    return system_.Update();
  }
  // Frames until the update says the program ends, at most limit; returns
  // the frames run.
  int RunToEnd(int limit = 100) {
    for (int i = 1; i <= limit; ++i) {
      if (!Frame()) return i;
    }
    ADD_FAILURE() << "the script did not end";
    return limit;
  }

  // A variable of the script as the top file sees it ("#abc" or "$abc").
  FixedPoint Num(const std::string& name, int index = 0) {
    return g_script->Variables().GetNumber({Tag(name), IntToFixed(index)});
  }
  std::string Str(const std::string& name, int index = 0) {
    return g_script->Variables().GetString({Tag(name), IntToFixed(index)});
  }
  static std::string Tag(std::string name) {
    name.resize(4, '_');
    return name;
  }

  // The texts of the boxes shown so far, UTF-8.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& r : hp().recordingMessageBox().Records()) out.push_back(r.textUtf8);
    return out;
  }
  // How often the error log received the message.
  static int Logged(const std::string& sjis) {
    int n = 0;
    for (const std::string& m : platform::ErrorLog::History()) n += m == sjis;
    return n;
  }
  std::string Ini() { return Raw("game/Game.INI"); }

  platform::headless::HeadlessPlatform& hp() {
    return static_cast<platform::headless::HeadlessPlatform&>(platform::Current());
  }

  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  HGameSystem system_;
  platform::CDIBDraw screen_;
  platform::audio_test::Pump pump_;
  FakeLayers* layers_ = nullptr;
  bool real_layers_ = false;
  HGameSystem* saved_system_ = nullptr;
  bool started_ = false;
};

}  // namespace hestrel::test_tools
