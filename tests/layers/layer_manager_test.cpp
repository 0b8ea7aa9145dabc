// The layer manager's scene states: transitions and flashes through a fake
// pattern, the click wait, the dialog screen through a fake dialog and fake
// save slots, the reset, and the busy count that holds the script across
// each of them.
#include "layers/layer_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/layer_rig.h"
#include "script/script_file.h"
#include "script/variables.h"

namespace hestrel {
namespace {

using platform::CDIBPlane32;
using platform::Pixel;
using platform::Rect;

constexpr Pixel kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x000080;
// The probe lies inside the box the scenes put on layer 1.
constexpr int kProbeX = 210, kProbeY = 130;

// What the fake pattern saw at each call.
struct PatternCall {
  int32_t level, x, y, kind, blend;
  bool clip;
  Pixel under;   // the destination at the probe before the pattern drew
  Pixel source;  // the source at the probe
};
std::vector<PatternCall> g_calls;

// Records the call, then draws the whole source.
int32_t FakePattern(CDIBPlane32& destination, const CDIBPlane32& source, int32_t x, int32_t y, int32_t level,
                    int32_t kind, int32_t blend, const Rect* clip) {
  g_calls.push_back({level, x, y, kind, blend, clip != nullptr, destination.GetPixel(kProbeX, kProbeY) & 0xFFFFFF,
                     source.GetPixel(kProbeX, kProbeY) & 0xFFFFFF});
  destination.Blt(source, x, y);
  return 0;
}

class Manager : public test_tools::ManagerRig {
 protected:
  void SetUp() override {
    ManagerRig::SetUp();
    g_calls.clear();
  }
  int32_t Busy() const { return system_.ScriptWaitCounter; }
  // A red background on layer 0, drawn and presented; the tracker clear.
  void Scene() {
    m_.GetLayer(0)->LoadLayerFile("<640*480:FF0000>");
    m_.GetLayer(0)->ShowNext();
    m_.Draw();
    window().ClearPresentLog();
  }
  // A green box over the probe in layer 1's next set.
  void LoadBox() {
    m_.GetLayer(1)->LoadLayerFile("<30*20:00FF00>");
    m_.GetLayer(1)->SetPosition(200, 120);
  }
  Pixel Shown(int x = kProbeX, int y = kProbeY) { return window().WindowImage()[y * 640 + x] & 0xFFFFFF; }
  bool LastPresentWhole() {
    const auto& r = window().PresentLog().back();
    return r.x == 0 && r.y == 0 && r.w == 640 && r.h == 480;
  }

  HLayerManager m_;
};

TEST_F(Manager, AFreshManagerStepsBy255) {
  EXPECT_EQ(m_.TransitionStep(), 255);
  EXPECT_EQ(m_.SaveLoadStep(), 255);
  EXPECT_EQ(m_.FlashStep(), 255);
  EXPECT_EQ(m_.GetSceneState(), 0);
  EXPECT_FALSE(m_.HasPlanes());
}

TEST_F(Manager, TransitionRunsFromTheOldPictureToTheNewWhileTheScriptIsHeld) {
  struct Case {
    int32_t step;
    int frames;
  };
  // Steps of 0 or less are taken as 1, so the transition ends.
  const Case cases[] = {{255, 2}, {16, 16}, {300, 1}, {0, 256}, {-3, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    m_.ResetAll();
    g_calls.clear();
    Scene();
    m_.SetEffect(5, FakePattern);
    m_.SetTransitionEffect(5, c.step);
    LoadBox();
    m_.StartTransition();
    EXPECT_EQ(m_.GetSceneState(), HLayerManager::kTransition);
    EXPECT_EQ(Busy(), 1);
    EXPECT_TRUE(m_.HasPlanes());
    EXPECT_EQ(m_.GetLayer(1)->ShownKind(), kKindPicture) << "the new sets are shown at the start";
    EXPECT_EQ(g_screen_surface->GetPixel(kProbeX, kProbeY) & 0xFFFFFF, kRed) << "the old picture stays";
    int frames = 0;
    while (m_.GetSceneState() != 0 && frames < 300) {
      m_.Draw();
      ++frames;
      EXPECT_TRUE(LastPresentWhole());
      if (frames == 1 && m_.GetSceneState() != 0) {
        m_.StartTransition();  // ignored while one runs
        EXPECT_EQ(Busy(), 1);
      }
      if (m_.GetSceneState() != 0) {
        EXPECT_EQ(Busy(), 1);
      }
    }
    EXPECT_EQ(frames, c.frames);
    ASSERT_EQ(g_calls.size(), static_cast<size_t>(c.frames));
    for (size_t i = 0; i < g_calls.size(); ++i) {
      const PatternCall& call = g_calls[i];
      EXPECT_EQ(call.level, std::min(256, static_cast<int32_t>(i + 1) * std::max(c.step, 1)));
      EXPECT_EQ(call.under, kRed) << "plane A is copied whole every frame";
      EXPECT_EQ(call.source, kGreen) << "plane B holds the new picture";
      EXPECT_EQ(call.x, 0);
      EXPECT_EQ(call.y, 0);
      EXPECT_EQ(call.kind, 0);
      EXPECT_EQ(call.blend, 255);
      EXPECT_FALSE(call.clip);
    }
    EXPECT_EQ(Busy(), 0);
    EXPECT_FALSE(m_.HasPlanes());
    EXPECT_EQ(Shown(), kGreen);
    // Back in the normal state, only the box that changed is presented.
    m_.Draw();
    EXPECT_EQ(g_calls.size(), static_cast<size_t>(c.frames));
    EXPECT_GT(window().PresentLog().back().w, 0);
    EXPECT_FALSE(LastPresentWhole());
  }
}

TEST_F(Manager, EffectNumbersWithoutAPatternAreCuts) {
  m_.SetEffect(103, FakePattern);
  struct Case {
    int32_t effect;
    bool cut;
  };
  // 0 and below cut; 72 has no pattern; 110 and more lie beyond the table;
  // a flash entry that holds a pattern runs as a transition too.
  const Case cases[] = {{0, true}, {-1, true}, {72, true}, {110, true}, {1000, true}, {103, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    m_.ResetAll();
    system_.ScriptWaitCounter = 0;
    Scene();
    m_.SetTransitionEffect(c.effect, 16);
    LoadBox();
    m_.StartTransition();
    EXPECT_EQ(m_.GetSceneState(), c.cut ? 0 : HLayerManager::kTransition);
    EXPECT_EQ(Busy(), c.cut ? 0 : 1);
    EXPECT_EQ(m_.HasPlanes(), !c.cut);
    EXPECT_EQ(m_.GetLayer(1)->ShownKind(), kKindPicture);
    if (c.cut) {
      m_.Draw();
      EXPECT_EQ(Shown(), kGreen) << "the cut draws the new sets in the next frame";
      EXPECT_FALSE(LastPresentWhole());
    }
  }
}

TEST_F(Manager, AFreshTableHoldsTheTransitionsFlashesAndShakes) {
  Scene();
  for (int32_t effect = 1; effect < HLayerManager::kEffectCount; ++effect) {
    SCOPED_TRACE(effect);
    const bool filled = effect <= 71 || (effect >= 101 && effect <= 106);
    m_.SetTransitionEffect(effect, 300);
    m_.StartTransition();
    EXPECT_EQ(m_.GetSceneState(), filled ? HLayerManager::kTransition : 0);
    m_.Draw();
    EXPECT_EQ(Busy(), 0);
    if (effect > HLayerManager::kFlashBase) {
      m_.SetFlashEffect(effect - HLayerManager::kFlashBase, 300);
      m_.StartFlash();
      EXPECT_EQ(m_.GetSceneState(), filled ? HLayerManager::kFlash : 0);
      m_.Draw();
    }
  }
  EXPECT_EQ(Shown(), kRed) << "each effect ended on the picture";
}

TEST_F(Manager, FlashRunsOverTheFrozenDrawnScreen) {
  Scene();
  LoadBox();
  m_.StartTransition();  // a cut: the box is shown but not drawn yet
  m_.SetEffect(101, FakePattern);
  m_.SetFlashEffect(1, 128);
  m_.StartFlash();
  ASSERT_EQ(window().PresentLog().size(), 1u);
  EXPECT_TRUE(LastPresentWhole());
  EXPECT_EQ(Shown(), kGreen) << "drawn before it is frozen";
  EXPECT_EQ(m_.GetSceneState(), HLayerManager::kFlash);
  EXPECT_EQ(Busy(), 1);
  EXPECT_TRUE(m_.HasPlanes());
  m_.StartTransition();
  m_.StartFlash();
  EXPECT_EQ(Busy(), 1) << "nothing else starts while it runs";
  m_.Draw();
  EXPECT_EQ(Busy(), 1);
  m_.Draw();
  EXPECT_EQ(m_.GetSceneState(), 0);
  EXPECT_EQ(Busy(), 0);
  EXPECT_FALSE(m_.HasPlanes());
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].level, 128);
  EXPECT_EQ(g_calls[1].level, 256);
  EXPECT_EQ(g_calls[1].source, kGreen) << "the frozen picture";
  EXPECT_EQ(window().PresentLog().size(), 3u);
  EXPECT_TRUE(LastPresentWhole());

  // No flash: effect 0 or less, beyond the table, or an empty entry.
  m_.SetEffect(102, nullptr);
  for (int32_t effect : {0, -2, 10, 2}) {
    SCOPED_TRACE(effect);
    window().ClearPresentLog();
    m_.SetFlashEffect(effect, 128);
    m_.StartFlash();
    EXPECT_TRUE(window().PresentLog().empty());
    EXPECT_EQ(m_.GetSceneState(), 0);
    EXPECT_EQ(Busy(), 0);
    EXPECT_FALSE(m_.HasPlanes());
  }
}

TEST_F(Manager, ClickWaitHidesTheListedLayersAndMarksTheWholeScreen) {
  m_.GetLayer(0)->LoadLayerFile("<640*480:000080>");
  LoadBox();
  m_.GetLayer(3)->LoadLayerFile("<30*20:FF0000>");
  m_.StartTransition();
  m_.GetLayer(3)->Hide();  // hidden before: stays hidden
  m_.Draw();
  ASSERT_EQ(Shown(), kGreen);
  m_.SetHideList({2, 7, -1, 1, 3});
  m_.HideLayersUntilClick();
  EXPECT_EQ(m_.HiddenList(), (std::vector<int32_t>{1}));
  EXPECT_EQ(m_.GetSceneState(), HLayerManager::kClickWait);
  EXPECT_EQ(Busy(), 1);
  EXPECT_TRUE(dirty_.IsWholeScreen());
  m_.HideLayersUntilClick();
  EXPECT_EQ(Busy(), 1);

  for (int frame = 0; frame < 2; ++frame) {
    g_input->Poll();
    m_.Draw();
    EXPECT_EQ(Shown(), kBlue) << "the hidden box is gone";
    EXPECT_TRUE(LastPresentWhole());
    EXPECT_TRUE(dirty_.IsWholeScreen()) << "the wait keeps the marks";
    EXPECT_EQ(m_.GetSceneState(), HLayerManager::kClickWait);
  }
  headless().scriptedInput().MouseDown(1);  // the right button: cancel
  headless().scriptedInput().MouseUp(1);
  g_input->Poll();
  m_.Draw();
  EXPECT_EQ(m_.GetSceneState(), 0);
  EXPECT_EQ(Busy(), 0);
  EXPECT_EQ(Shown(), kGreen) << "back in the frame of the click";
  EXPECT_TRUE(m_.GetLayer(1)->IsVisible());
  EXPECT_FALSE(m_.GetLayer(3)->IsVisible());
  EXPECT_TRUE(dirty_.IsWholeScreen()) << "marked when shown";
  m_.Draw();
  EXPECT_TRUE(LastPresentWhole()) << "the first normal frame draws it all";
  EXPECT_FALSE(dirty_.IsWholeScreen());

  m_.SetHideList({});
  m_.HideLayersUntilClick();
  EXPECT_EQ(m_.GetSceneState(), 0);
  EXPECT_EQ(Busy(), 0);
}

TEST_F(Manager, ResetAllEmptiesEveryLayerAndEndsAnyState) {
  m_.SetEffect(5, FakePattern);
  m_.SetTransitionEffect(5, 16);
  for (bool transition : {false, true}) {
    SCOPED_TRACE(transition);
    system_.ScriptWaitCounter = 0;
    Scene();
    LoadBox();
    if (transition) m_.StartTransition();
    m_.GetLayer(2)->LoadLayerFile("<4*4>");
    ASSERT_EQ(m_.GetSceneState(), transition ? HLayerManager::kTransition : 0);
    g_screen_surface->SetFillColor(0xFF123456);
    m_.ResetAll();
    EXPECT_EQ(m_.GetSceneState(), 0);
    EXPECT_FALSE(m_.HasPlanes());
    for (int32_t n = 0; n < m_.LayerCount(); ++n) {
      EXPECT_EQ(m_.GetLayer(n)->ShownKind(), kKindNone) << n;
      EXPECT_EQ(m_.GetLayer(n)->ObjectCount(), 0) << n;
    }
    EXPECT_EQ(g_screen_surface->GetPixel(5, 5), 0xFF123456u);
    EXPECT_EQ(Busy(), transition ? 1 : 0) << "the load that resets restores the count";
    g_calls.clear();
    m_.Draw();
    EXPECT_TRUE(g_calls.empty());
  }
}

TEST_F(Manager, DialogLayerIsTheTopmostWhenItShowsNothing) {
  struct Case {
    const char* name;
    int32_t top;       // the highest layer made; -1 none
    bool topShows;     // whether it shows a picture
    int32_t expected;
  };
  const Case cases[] = {
      {"no layers", -1, false, 0},
      {"empty top", 2, false, 2},
      {"top in use", 2, true, 3},
      {"one above the cap", HLayerManager::kMaxLayer, true, HLayerManager::kMaxLayer + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HLayerManager m;
    if (c.top >= 0) {
      m.GetLayer(0)->LoadLayerFile("<4*4>");
      if (c.topShows) m.GetLayer(c.top)->LoadLayerFile("<4*4>");
      m.GetLayer(c.top);
      m.StartTransition();
    }
    HLayer* layer = m.GetDialogLayer();
    EXPECT_EQ(m.LayerCount(), c.expected + 1);
    EXPECT_EQ(m.FindLayer(c.expected), layer);
    EXPECT_EQ(m.GetDialogLayer(), layer) << "an empty top is taken again";
    if (c.expected > HLayerManager::kMaxLayer) {
      EXPECT_EQ(m.GetLayer(c.expected), nullptr) << "scripts stay under the cap";
    }
  }
}

// ---- The dialog screen ----

// The calls of the fake dialogs and save slots, in order.
struct CallLog {
  std::vector<std::string> calls;
  std::deque<int32_t> answers;  // the choice of each dialog made, in order
  int made = 0;                 // dialogs made; the next is named d<made>
};

// A dialog that starts when it has text, and on its first frame step after
// that decides the answer it was made with, as the dialog window does: the
// last-chosen button written and its hold of the script released.
class FakeDialog : public HDialogObject {
 public:
  FakeDialog(HCellControl& control, CallLog& log, int id, int32_t answer)
      : HDialogObject(control), log_(log), name_(std::string(1, 'd').append(std::to_string(id)).append(" ")),
        answer_(answer) {}
  ~FakeDialog() override { Log("gone"); }
  HScriptFile& Script() override { return script_; }
  int32_t Load(const std::string& fileName) override {
    Log("load " + fileName);
    return 0;
  }
  void SetChoiceReport(bool report) override { Log(report ? "report on" : "report off"); }
  void SetText(const std::string& line, HVar&, bool) override {
    Log("text " + line);
    ++texts_;
  }
  int32_t StartDisplay() override {
    if (texts_ == 0) return 1;
    Log("start");
    g_system->HoldScript();
    displaying_ = true;
    return 0;
  }
  void HoldInput() override { Log("hold"); }
  void ReleaseInput() override { Log("release"); }
  void FrameStep() override {
    if (!displaying_) return;
    Log("chose " + std::to_string(answer_));
    g_system->last_chosen_button = answer_;
    displaying_ = false;
    g_system->ReleaseScript();
  }
  bool IsDisplaying() const override { return displaying_; }

 private:
  void Log(const std::string& what) { log_.calls.push_back(name_ + what); }
  CallLog& log_;
  std::string name_;
  int32_t answer_;
  int texts_ = 0;
  bool displaying_ = false;
  HScriptFile script_;
};

class FakeSlots : public HSaveSlots {
 public:
  FakeSlots(CallLog& log, HLayerManager& manager) : log_(log), manager_(manager) {}
  bool SlotExists(int32_t slot) override {
    log_.calls.push_back("exists " + std::to_string(slot));
    return existing.count(slot) != 0;
  }
  void SaveSlot(int32_t slot) override { log_.calls.push_back("save " + std::to_string(slot)); }
  void LoadSlot(int32_t slot) override { log_.calls.push_back("load " + std::to_string(slot)); }
  void ShowTwoChoice(const std::string& question, const std::string& first, const std::string& second,
                     int32_t purpose) override {
    log_.calls.push_back("ask " + std::to_string(purpose));
    asked = {question, first, second};
    manager_.OpenSaveLoadScreen(":TWO.hdg", {question, "<SEL>" + first, "<SEL>" + second}, variables, purpose,
                                true);
  }
  std::set<int32_t> existing;
  std::vector<std::string> asked;
  HVar variables;

 private:
  CallLog& log_;
  HLayerManager& manager_;
};

class DialogScreen : public Manager {
 protected:
  void SetUp() override {
    Manager::SetUp();
    maker_ = [this](HCellControl& control) {
      const int32_t answer = log_.answers.empty() ? -2 : log_.answers.front();
      if (!log_.answers.empty()) log_.answers.pop_front();
      return std::make_unique<FakeDialog>(control, log_, log_.made++, answer);
    };
    HLayer::SetDialogMaker(maker_);
    m_.SetSaveSlots(&slots_);
    m_.SetEffect(7, FakePattern);
    // A background and an idle dialog d0 on layer 1, whose input holds are
    // counted; the screens' dialogs go on layer 2.
    m_.GetLayer(0)->LoadLayerFile("<640*480:000080>");
    m_.StartTransition();
    m_.GetLayer(1)->LoadDialog(":idle.hdg");
    m_.Draw();
    Restart();
  }
  // A new case: the log emptied, the next dialog named d1.
  void Restart() {
    log_.calls.clear();
    log_.made = 1;
    g_calls.clear();
  }
  void TearDown() override {
    m_.ResetAll();  // the dialogs go while the log they write to is there
    HLayer::SetDialogMaker({});
    Manager::TearDown();
  }
  void Open(int32_t purpose, const std::string& file = ":SAVE.hdg",
            const std::vector<std::string>& lines = {"A", "B"}) {
    m_.OpenSaveLoadScreen(file, lines, slots_.variables, purpose, true);
  }
  // Frames until the scene is back in state 0, at most 50; the states after
  // each frame.
  std::vector<int32_t> RunToNormal() {
    std::vector<int32_t> states;
    for (int i = 0; i < 50 && m_.GetSceneState() != 0; ++i) {
      m_.Draw();
      states.push_back(m_.GetSceneState());
    }
    return states;
  }
  // The calls that are not the fake dialogs'.
  std::vector<std::string> SlotCalls() const {
    std::vector<std::string> out;
    for (const std::string& call : log_.calls) {
      if (call[0] != 'd') out.push_back(call);
    }
    return out;
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(log_.calls.begin(), log_.calls.end(), call));
  }

  CallLog log_;
  HDialogMaker maker_;
  FakeSlots slots_{log_, m_};
};

TEST_F(DialogScreen, StatesRunInOrderAndTheBusyCountBalances) {
  struct Step {
    int32_t state, busy;
  };
  struct Case {
    int32_t effect;
    std::vector<Step> frames;  // after the opening, then after each frame
  };
  const Case cases[] = {
      // Open: held once, and once more by the dialog's display. The dialog
      // decides in its first frame; the next frame closes; state 7 acts.
      {0, {{6, 2}, {6, 1}, {7, 1}, {0, 0}}},
      // With an effect: a second hold for the way in, and one for the way out.
      {7, {{4, 2}, {4, 2}, {6, 2}, {6, 1}, {5, 2}, {5, 2}, {7, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Restart();
    log_.answers = {100};
    m_.SetSaveLoadEffect(c.effect, 128);
    Open(HLayerManager::kPlainDialog);
    std::vector<Step> seen = {{m_.GetSceneState(), Busy()}};
    // A layer made above the dialog's meanwhile is not the one closed (the
    // last case: it would be the dialog layer of the next).
    if (c.effect) {
      m_.GetLayer(5)->LoadLayerFile("<4*4>");
      m_.GetLayer(5)->ShowNext();
    }
    while (m_.GetSceneState() != 0 && seen.size() < 20) {
      m_.Draw();
      seen.push_back({m_.GetSceneState(), Busy()});
    }
    ASSERT_EQ(seen.size(), c.frames.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].state, c.frames[i].state) << i;
      EXPECT_EQ(seen[i].busy, c.frames[i].busy) << i;
    }
    EXPECT_EQ(g_calls.size(), c.effect ? 4u : 0u) << "two frames in, two out";
    // Every layer's input held before the dialog's layer was made, and
    // released after it was emptied.
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"d0 hold", "d1 load :SAVE.hdg", "d1 report on", "d1 text A",
                                                    "d1 text B", "d1 start", "d1 chose 100", "d1 gone",
                                                    "d0 release"}));
    EXPECT_EQ(m_.GetLayer(2)->ShownKind(), kKindNone);
    if (c.effect) {
      EXPECT_EQ(m_.GetLayer(5)->ShownKind(), kKindPicture);
    }
    EXPECT_FALSE(m_.HasPlanes());
  }
}

TEST_F(DialogScreen, ClosedScreensActOnTheirPurpose) {
  struct Case {
    const char* name;
    int32_t purpose;
    bool slot3;
    std::deque<int32_t> answers;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"save over slot 3, yes", 1, true, {102, 100}, {"exists 3", "ask 3", "save 3"}},
      {"save over slot 3, no", 1, true, {102, 101}, {"exists 3", "ask 3"}},
      {"save over slot 3, cancelled", 1, true, {102, -2}, {"exists 3", "ask 3"}},
      {"save to a new slot 3", 1, false, {102}, {"exists 3", "save 3"}},
      {"save screen, outside click", 1, true, {-1}, {}},
      {"load screen, cancelled", 2, true, {-2}, {}},
      {"load slot 2", 2, false, {101}, {"load 2"}},
      {"plain dialog", 0, true, {100}, {}},
  };
  for (int32_t effect : {0, 7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (effect ? " with effect" : ""));
      Restart();
      log_.answers = c.answers;
      slots_.existing = c.slot3 ? std::set<int32_t>{3} : std::set<int32_t>{};
      slots_.asked.clear();
      m_.SetSaveLoadEffect(effect, 128);
      Open(c.purpose);
      RunToNormal();
      EXPECT_EQ(SlotCalls(), c.calls);
      EXPECT_EQ(m_.GetSceneState(), 0);
      EXPECT_EQ(Busy(), 0);
      // Each screen held and released the other layers once.
      EXPECT_EQ(Count("d0 hold"), log_.made - 1);
      EXPECT_EQ(Count("d0 release"), log_.made - 1);
      EXPECT_EQ(m_.LayerCount(), 3) << "every screen used the one empty top layer";
      if (!slots_.asked.empty()) {
        EXPECT_EQ(slots_.asked, (std::vector<std::string>{kOverwriteQuestionText, kYesText, kNoText}));
        EXPECT_EQ(Count("d2 load :TWO.hdg"), 1);
      }
    }
  }
}

TEST_F(DialogScreen, AScreenWithoutARunningDialogClosesAtOnce) {
  struct Case {
    const char* name;
    bool maker;
    const char* file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no dialog object", false, ":SAVE.hdg", {"A"}},
      {"a dialog with no text", true, ":SAVE.hdg", {}},
      {"not a dialog file", true, "x.han", {"A"}},
  };
  for (int32_t effect : {0, 7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (effect ? " with effect" : ""));
      HLayer::SetDialogMaker(c.maker ? maker_ : HDialogMaker{});
      Restart();
      slots_.existing = {3};
      m_.SetSaveLoadEffect(effect, 128);
      // A choice left from an earlier screen would save slot 3.
      system_.last_chosen_button = 102;
      Open(HLayerManager::kSaveScreen, c.file, c.lines);
      const std::vector<int32_t> states = RunToNormal();
      EXPECT_EQ(std::count(states.begin(), states.end(), HLayerManager::kOutOfDialog), 0);
      EXPECT_EQ(states.size(), effect ? 3u : 1u);
      EXPECT_EQ(SlotCalls(), std::vector<std::string>{});
      EXPECT_EQ(system_.last_chosen_button, -2);
      EXPECT_EQ(Busy(), 0);
      EXPECT_EQ(Count("d0 hold"), 1);
      EXPECT_EQ(Count("d0 release"), 1);
      EXPECT_EQ(m_.GetLayer(2)->ShownKind(), kKindNone);
    }
  }
}

TEST_F(DialogScreen, TheDialogIsFoundOnTheLayerItWasLoadedOn) {
  // A layer that shows the dialog kind without a dialog, as the kind's role.
  m_.GetLayer(3)->LoadLayerFile("w.hdg");
  m_.GetLayer(3)->ShowNext();
  m_.SetRoleLayer(kKindHdg, 3);
  log_.answers = {101};
  Open(HLayerManager::kLoadScreen);
  EXPECT_EQ(m_.GetSceneState(), HLayerManager::kDialogRunning);
  RunToNormal();
  EXPECT_EQ(SlotCalls(), std::vector<std::string>{"load 2"});
  EXPECT_EQ(m_.GetLayer(4)->ShownKind(), kKindNone);
  EXPECT_EQ(m_.GetLayer(3)->ShownKind(), kKindHdg);
  EXPECT_EQ(Busy(), 0);
}

}  // namespace
}  // namespace hestrel
