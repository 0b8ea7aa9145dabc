// The message window's choices, its rewinds through the message history,
// its control buttons on the engine's own handlers, and read text passed
// across two runs through the already-read file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "text/msg_history.h"
#include "text/window_rig.h"

namespace hestrel {
namespace {

constexpr uint32_t kHistoryColour = 0xFFDEAD;  // "FFDEAD" as the pixel shows it
constexpr uint32_t kLiveColour = 0xFFFFFF;

class MessageChoices : public test_tools::WindowRig {
 protected:
  // Frames until the window's state is not s, at most limit.
  void TickWhile(int32_t s, int limit = 20) {
    for (int i = 0; i < limit && Window().State() == s; ++i) Tick();
  }
  // Frames until the window is in state s, at most limit.
  void TickUntil(int32_t s, int limit = 40) {
    for (int i = 0; i < limit && Window().State() != s; ++i) Tick();
    ASSERT_EQ(Window().State(), s);
  }
  std::vector<uint32_t> Colours() {
    std::vector<uint32_t> out;
    for (int k = 0; k < Letters(); ++k) out.push_back(LetterColour(k));
    return out;
  }
  int32_t Busy() const { return system_.ScriptWaitCounter; }
};

TEST_F(MessageChoices, SelectionLinesBecomeChoiceButtonsTwiceInOneWindow) {
  Play("#TFC=1,100,101\r\n",
       "@CDF #c\r\n@CDF #d\r\nab\r\n<SEL>xy\r\n<SEL>zw\r\nend\r\n@CLS #c\r\n<SEL>p\r\n<SEL>q\r\nr\r\n@CLS #d\r\n");
  Tick();  // the declarations
  TickUntil(HHtxFile::kChoiceWait);
  // Each selection block's lines across the whole area width, one line a
  // frame and at once whatever the speed.
  using R = HHtxFile::Rect;
  EXPECT_EQ(Window().ChoiceRects(), (std::vector<R>{{0, 29, 640, 28}, {0, 58, 640, 28}}));
  EXPECT_EQ(Letters(), 6);
  for (const auto& [number, y] : {std::pair{100, 29}, std::pair{101, 58}}) {
    const HButtonRecord* b = Control().GetButtonRecord(number);
    ASSERT_NE(b, nullptr) << number;
    EXPECT_EQ(b->y, y);
    EXPECT_EQ(b->hit_width, 640);
    EXPECT_EQ(b->hit_height, 28);
  }
  EXPECT_GT(g_msg_history->Count(), 1);
  Click(320, 58 + 14);
  Tick();
  EXPECT_EQ(system_.choice_value, 101);
  TickWhile(HHtxFile::kChoiceWait);
  EXPECT_EQ(Window().State(), HHtxFile::kRunning);
  EXPECT_EQ(Letters(), 0) << "the window is cleared";
  EXPECT_EQ(g_msg_history->Count(), 1) << "and the history";
  EXPECT_EQ(Control().GetButtonRecord(100), nullptr) << "the buttons go with the choice";
  EXPECT_EQ(Control().GetButtonRecord(101), nullptr);
  Ticks(3);
  EXPECT_EQ(Letters(), 3) << "the line after the choices";

  // The second choice of the same window.
  TickUntil(HHtxFile::kChoiceWait, 60);
  EXPECT_EQ(Num("#c"), 101 * kFixedOne);
  EXPECT_EQ(Window().ChoiceRects(), (std::vector<R>{{0, 0, 640, 28}, {0, 29, 640, 28}}));
  Click(100, 10);
  Tick();
  TickWhile(HHtxFile::kChoiceWait);
  for (int i = 0; i < 20 && Frame(); ++i) system_.Draw();
  EXPECT_EQ(Num("#d"), 100 * kFixedOne);
}

TEST_F(MessageChoices, WithoutItsButtonAChoiceIsLoggedAndSkipped) {
  struct Row {
    const char* htx;
    int logged;
    bool waits;  // for a choice
  };
  const std::vector<Row> rows = {
      {"#TFC=1\r\n", 2, false},  // none of them: the text goes on
      {"#TFC=1,101\r\n", 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.htx);
    Fresh();
    Play(row.htx, "<SEL>x\r\n<SEL>y\r\nz\r\n");
    Ticks(3);
    EXPECT_EQ(Logged("HHtxFile::_under_NextLetterDraw()"), row.logged);
    EXPECT_EQ(Window().State() == HHtxFile::kChoiceWait, row.waits);
    if (row.waits) continue;
    EXPECT_EQ(Window().ChoiceCount(), 0);
    EXPECT_EQ(Window().ScrollOffset(), 58) << "both line ends went on";
    Ticks(3);
    EXPECT_FALSE(Window().IsDisplaying());
    EXPECT_EQ(Busy(), 0);
  }
}

TEST_F(MessageChoices, RewindingGoesBackByWholeMessages) {
  // Three messages on one line: "ab", "cd" and "ef", each after an N.
  Play("#TFC=1\r\n", "ab<N>cd<N>ef<C>\r\n");
  Ticks(3);
  Tick(kDecide);
  Ticks(3);
  Tick(kDecide);
  TickUntil(HHtxFile::kClickWait);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kLiveColour));

  // The message before is shown again at once in the history colour, with
  // its wait.
  system_.RequestRewind();
  Tick();
  EXPECT_EQ(Letters(), 0);
  EXPECT_FALSE(system_.rewind_request) << "the request is taken";
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kPageWait);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kHistoryColour));
  EXPECT_EQ(LetterAt(0), std::pair(28, 0)) << "c where the layout put it";
  // Once more: the first message.
  system_.RequestRewind();
  Tick();
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kPageWait);
  EXPECT_EQ(LetterAt(0), std::pair(0, 0));
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kHistoryColour));
  // Clicks go forward through the replay's waits to the live message.
  Tick(kDecide);
  Tick();
  EXPECT_EQ(LetterAt(0), std::pair(28, 0));
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kHistoryColour));
  Tick(kDecide);
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_FALSE(g_msg_history->IsBrowsing());
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kLiveColour)) << "the live message in its own colour";

  // Cancel during a replay brings the live message back, letter by letter.
  system_.RequestRewind();
  Ticks(2);
  ASSERT_EQ(Window().State(), HHtxFile::kPageWait);
  ASSERT_TRUE(g_msg_history->IsBrowsing());
  Tick(kCancel);
  EXPECT_EQ(Letters(), 0);
  EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kNormal) << "no layers are hidden";
  Tick();
  EXPECT_EQ(Letters(), 1);
  Tick();
  EXPECT_EQ(Letters(), 2);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kLiveColour));
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
}

TEST_F(MessageChoices, RewindsWithinTheLiveMessageAndWithNothingBeforeIt) {
  // Inside the first message, which has nothing before it: the live
  // message again from its start, as live text.
  Play("#TFC=1,100\r\n", "ab<C>cd<C>\r\n<SEL>x\r\ny<C>\r\n");
  TickUntil(HHtxFile::kClickWait);
  Tick(kDecide);
  TickUntil(HHtxFile::kClickWait);
  ASSERT_EQ(Letters(), 4);
  system_.RequestRewind();
  Tick();
  EXPECT_EQ(Letters(), 0);
  Tick();
  EXPECT_EQ(Letters(), 1);
  EXPECT_EQ(Colours(), std::vector<uint32_t>{kLiveColour});
  TickUntil(HHtxFile::kClickWait);
  EXPECT_EQ(Letters(), 2);

  // After a choice the history is empty: the rewind is only dropped.
  Tick(kDecide);
  TickUntil(HHtxFile::kClickWait);
  Tick(kDecide);
  TickUntil(HHtxFile::kChoiceWait);
  Click(10, 29 + 10);
  Tick();
  TickUntil(HHtxFile::kClickWait);
  ASSERT_EQ(Letters(), 1);
  system_.RequestRewind();
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_EQ(Letters(), 1);
  EXPECT_FALSE(system_.rewind_request);
  Tick(kDecide);
  Ticks(2);
  EXPECT_FALSE(Window().IsDisplaying());
}

TEST_F(MessageChoices, ARewindIntoADisplayThatEndedInCKeepsTheLiveMessage) {
  Play("#TFC=1\r\n", "ab<C>\r\n@CWT 0\r\ncd<C>\r\n@CWT 0\r\n");
  TickUntil(HHtxFile::kClickWait);
  Tick(kDecide);
  TickWhile(HHtxFile::kRunning);
  TickUntil(HHtxFile::kClickWait);
  ASSERT_EQ(Letters(), 2);
  system_.RequestRewind();
  Ticks(2);
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kHistoryColour)) << "ab again";
  Tick(kDecide);
  Tick();  // the replayed display's end: its page is cleared
  EXPECT_EQ(Letters(), 0);
  EXPECT_TRUE(Window().IsDisplaying()) << "the live display goes on";
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_EQ(Colours(), std::vector<uint32_t>(2, kLiveColour)) << "cd with its wait";
  EXPECT_GT(Busy(), 0);
  Tick(kDecide);
  Ticks(2);
  EXPECT_FALSE(Window().IsDisplaying());
}

TEST_F(MessageChoices, TheLiveMessageComesBackAtThePlacesItHadLive) {
  // The live message starts with the block end after a block-final N.
  Play("#TFC=1\r\n", "ab<N>\r\ncd<C>\r\n");
  TickUntil(HHtxFile::kPageWait);
  Tick(kDecide);
  TickUntil(HHtxFile::kClickWait);
  ASSERT_EQ(LetterAt(0), std::pair(0, 0));
  system_.RequestRewind();
  Ticks(2);
  ASSERT_EQ(Window().State(), HHtxFile::kPageWait);
  Tick(kCancel);
  TickUntil(HHtxFile::kClickWait);
  EXPECT_EQ(LetterAt(0), std::pair(0, 0));
  EXPECT_EQ(LetterAt(1), std::pair(14, 0));
}

TEST_F(MessageChoices, ControlButtonsCallTheEngineHandlers) {
  struct Row {
    int32_t button;
    std::function<void(HGameSystem&)> check;
  };
  const auto pending = [](int32_t command) {
    return [command](HGameSystem& g) { EXPECT_EQ(g.pending_menu_command, command); };
  };
  const auto screenMode = [](HGameSystem& g) { EXPECT_EQ(g.requested_full_screen, !g.current_full_screen); };
  const std::vector<Row> rows = {
      {11, pending(HGameSystem::kMenuLoad)},
      {12, pending(HGameSystem::kMenuSave)},
      {13, [](HGameSystem& g) { EXPECT_TRUE(g.quit_flag); }},
      {14, pending(HGameSystem::kMenuQuickLoad)},
      {15, pending(HGameSystem::kMenuQuickSave)},
      {21, screenMode},
      {22, screenMode},
      {23, screenMode},
      {24, pending(HGameSystem::kMenuHide)},
      {33, [](HGameSystem& g) { EXPECT_TRUE(g.skip_read_text); }},
      {34, [](HGameSystem& g) { EXPECT_TRUE(g.fast_forward); }},
      // The rewind and the message skip act in the same frame.
      {35, [this](HGameSystem& g) {
         EXPECT_FALSE(g.rewind_request);
         EXPECT_EQ(Letters(), 0);
         EXPECT_EQ(Window().State(), HHtxFile::kRunning);
       }},
      {36, [this](HGameSystem&) {
         EXPECT_EQ(Letters(), 2);
         EXPECT_EQ(Window().State(), HHtxFile::kRunning);
       }},
      {51, [this](HGameSystem&) { EXPECT_EQ(Window().State(), HHtxFile::kClickWait); }},
      {52, [](HGameSystem&) {
         ASSERT_FALSE(platform::ErrorLog::History().empty());
         EXPECT_EQ(platform::ErrorLog::History().back().rfind("home page: the address was refused", 0), 0u);
       }},
      {40, [this](HGameSystem& g) {
         EXPECT_EQ(g.pending_menu_command, 0);
         EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    Fresh();
    system_.quit_flag = system_.fast_forward = system_.skip_read_text = system_.requested_full_screen = false;
    Play("#TFC=1,11,12,13,14,15,21,22,23,24,33,34,35,36,51,52\r\n", "ab<C>cd<C>\r\n");
    TickUntil(HHtxFile::kClickWait);
    ASSERT_TRUE(Control().IsButtonWaiting());
    // A decision of that button has ended the control's wait.
    Control().EndButtonWait();
    system_.last_chosen_button = row.button;
    Tick();
    row.check(system_);
    EXPECT_TRUE(Control().IsButtonWaiting()) << "the wait begins again";
    EXPECT_EQ(system_.last_chosen_button, -1);
    system_.quit_flag = false;
  }
}

TEST_F(MessageChoices, ReadTextIsPassedInTheNextRunOnlyWithTheSkipItem) {
  const std::string script = "ab<C>\r\n@CWT 0\r\ncdef<N>gh\r\n";
  const auto waiting = [this] {
    return Window().State() == HHtxFile::kClickWait || Window().State() == HHtxFile::kPageWait;
  };
  struct Row {
    const char* menu;  // the game definition's menu key
    bool spl;
    bool ends;                       // the second run ends without a click
    std::vector<int> first_frames;  // letters in the first two frames of each display
  };
  const std::vector<Row> rows = {
      // The full menu holds item 33: the marks come back, and the second run
      // shows each display's first line a frame after its first letter and
      // passes its waits.
      {"$GMF=\":Normal\"\r\n", true, true, {1, 2, 1, 4}},
      // The reduced menu: no file, so every line is new again.
      {"", false, false, {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.menu);
    Fresh();
    std::filesystem::remove(Host("game/Game.SPL"));
    // The first run reads everything, clicking at every wait.
    Play("#TFC=1\r\n", script, row.menu);
    system_.skip_read_text = false;
    for (int frames = 0; frames < 200 && Frame(16, waiting() ? kDecide : kNone); ++frames) system_.Draw();
    Fresh();
    EXPECT_EQ(std::filesystem::exists(Host("game/Game.SPL")), row.spl);
    // The second run skips read text and is never clicked.
    Play("#TFC=1\r\n", script, row.menu);
    system_.skip_read_text = true;
    std::vector<int> firstFrames;
    int inDisplay = 0;
    bool ended = false;
    for (int frames = 0; frames < 100 && !ended; ++frames) {
      ended = !Frame();
      system_.Draw();
      inDisplay = Window().IsDisplaying() ? inDisplay + 1 : 0;
      if (inDisplay == 1 || inDisplay == 2) firstFrames.push_back(Letters());
    }
    EXPECT_EQ(ended, row.ends);
    EXPECT_EQ(firstFrames, row.first_frames);
    if (!row.ends) {
      EXPECT_TRUE(waiting()) << "at the first wait";
    }
  }
}

}  // namespace
}  // namespace hestrel
