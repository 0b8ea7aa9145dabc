// The message window frame by frame on the whole engine: the letter pacing,
// the click and page waits with their icon, full pages that wait or
// scroll, the command tags, the quick ways through a text (click skip,
// Ctrl, fast-forward, message skip), voices, and the window's state while
// a flash or a scene transition holds the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/voice_player.h"
#include "platform/audio/audio_fixtures.h"
#include "text/window_rig.h"

namespace hestrel {
namespace {

// A text cell and an icon cell, in a text area three letters wide.
const std::string kNarrow = "#TFC=1,2\r\n#TXA=0,0,76,200\r\n";

class MessageWindow : public test_tools::WindowRig {
 protected:
  void PutWav(const std::string& name, int ms) {
    const platform::audio_test::Bytes wav = platform::audio_test::DcWav(22050, ms);
    Put(name, std::string(wav.begin(), wav.end()));
  }
  int32_t Busy() const { return system_.ScriptWaitCounter; }
};

TEST_F(MessageWindow, LettersPerFrameFollowTheLetterSpeed) {
  // A slow speed's pause is counted in frames and waited in milliseconds:
  // t = speed / 16 - 1 milliseconds, which the next frame ends.
  struct Row {
    int32_t speed_index;  // into 0, 16, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024
    const char* text;
    std::vector<int> letters;  // shown after each frame
  };
  const std::vector<Row> rows = {
      {0, "abcdefghij<C>", {10}},
      {0, "abc<BR>def<BR>ghi<C>", {3, 6, 9, 9}},  // one line a frame
      // A SPEED tag acts from the glyph after it; the first frame of a
      // display takes the player's speed (16 here).
      {1, "<SPEED=8>abcdefghij<C>", {1, 3, 5, 7, 9, 10}},
      {1, "<SPEED=0>abcdefghij<C>", {1, 10}},
      {1, "abcdefghij<C>", {1, 2, 3, 4, 5, 6}},
      {3, "abcdefghij<C>", {1, 2, 3, 4, 5, 6}},  // 24
      {4, "abcdefghij<C>", {1, 1, 2, 2, 3, 3}},  // 32
      {7, "abcdefghij<C>", {1, 1, 2, 2, 3, 3}},  // 96: every second frame, not every sixth
      {10, "abcdefghij<C>", {1, 1, 2, 2, 3, 3}},  // 256
      {11, "abcdefghij<C>", {1, 1, 1, 2, 2, 2, 3}},  // 384
      {12, "abcdefghij<C>", {1, 1, 1, 2, 2, 2, 3}},  // 512
      {13, "abcdefghij<C>", {1, 1, 1, 1, 2, 2, 2, 2, 3}},  // 768
      {14, "abcdefghij<C>", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}},  // 1024
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.speed_index) + " " + row.text);
    Fresh();
    Play("#TFC=1\r\n", std::string(row.text) + "\r\n");
    system_.letter_speed_index = row.speed_index;
    std::vector<int> got;
    for (size_t f = 0; f < row.letters.size(); ++f) {
      Tick();
      got.push_back(Letters());
    }
    EXPECT_EQ(got, row.letters);
  }
}

TEST_F(MessageWindow, ClickAndPageWaitsWithTheirIcon) {
  // Three letters to a line: "abc" and the C, "def" and the N, "ghi".
  Play(kNarrow, "abc<C>def<N>ghi\r\n@CWT 0\r\n");
  using S = HHtxFile::DisplayState;
  struct Step {
    Press press;
    int32_t state;
    int letters;
    int32_t icon;         // the icon's animation, -1 none
    int32_t icon_x, icon_y;
    int32_t last_x, last_y;  // the last letter's place
  };
  const std::vector<Step> steps = {
      {kNone, S::kRunning, 1, -1, 0, 0, 0, 0},
      {kNone, S::kRunning, 2, -1, 0, 0, 14, 0},
      {kNone, S::kRunning, 3, -1, 0, 0, 28, 0},
      {kNone, S::kClickWait, 3, 0, 42, 0, 28, 0},  // the C icon after c
      {kNone, S::kClickWait, 3, 0, 42, 0, 28, 0},
      {kDecide, S::kRunning, 3, -1, 0, 0, 28, 0},
      {kNone, S::kRunning, 3, -1, 0, 0, 28, 0},  // the line end
      {kNone, S::kRunning, 4, -1, 0, 0, 0, 29},
      {kNone, S::kRunning, 5, -1, 0, 0, 14, 29},
      {kNone, S::kRunning, 6, -1, 0, 0, 28, 29},
      {kNone, S::kPageWait, 6, 1, 42, 29, 28, 29},  // the N icon after f
      {kDecide, S::kRunning, 0, -1, 0, 0, 0, 0},     // the page is cleared
      {kNone, S::kRunning, 0, -1, 0, 0, 0, 0},       // the line end after N adds no line
      {kNone, S::kRunning, 1, -1, 0, 0, 0, 0},       // g at the top
      {kNone, S::kRunning, 2, -1, 0, 0, 14, 0},
      {kNone, S::kRunning, 3, -1, 0, 0, 28, 0},
      {kNone, S::kIdle, 0, -1, 0, 0, 0, 0},  // the end: the letters go
  };
  for (size_t f = 0; f < steps.size(); ++f) {
    const Step& s = steps[f];
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    Tick(s.press);
    EXPECT_EQ(Window().State(), s.state);
    EXPECT_EQ(Letters(), s.letters);
    EXPECT_EQ(IconAnimation(), s.icon);
    if (s.icon >= 0) {
      EXPECT_EQ(IconPlace(), std::pair(s.icon_x, s.icon_y));
    }
    if (s.letters > 0) {
      EXPECT_EQ(LetterAt(s.letters - 1), std::pair(s.last_x, s.last_y));
    }
    EXPECT_EQ(Busy() > 0, s.state != S::kIdle);
  }
  EXPECT_FALSE(g_layers->IsAnyLayerBusy());
  EXPECT_EQ(Control().CellCount(), 2) << "only the window's own cells are left";
}

TEST_F(MessageWindow, ATextWithoutWaitsEndsAtItsLastLetter) {
  Play("#TFC=1\r\n", "abc\r\n");
  const std::vector<int> expected = {1, 2, 3, 0};
  std::vector<int> got;
  for (size_t f = 0; f < expected.size(); ++f) {
    Tick();
    got.push_back(Letters());
  }
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(Window().IsDisplaying());
  EXPECT_EQ(Busy(), 0);
  EXPECT_FALSE(Frame()) << "the script goes on and ends";
}

TEST_F(MessageWindow, AFullPageWaitsOnTheNIconAndGoesOnOnAClearedPage) {
  // Two lines fit; the third waits for a click.
  Play("#TFC=1,2\r\n#TXA=0,0,76,58\r\n", "abcdefghi\r\n");
  Ticks(7);
  EXPECT_EQ(Letters(), 6);
  Tick();  // the line end after f: g would not fit
  EXPECT_EQ(Window().State(), HHtxFile::kPageWait);
  EXPECT_EQ(IconAnimation(), 1);
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kPageWait) << "until a click";
  Tick(kDecide);
  EXPECT_EQ(Letters(), 0);
  Tick();
  EXPECT_EQ(Letters(), 1);
  EXPECT_EQ(LetterAt(0), std::pair(0, 0)) << "g starts the new page";
  Ticks(3);
  EXPECT_FALSE(Window().IsDisplaying());
  EXPECT_EQ(Busy(), 0) << "the script goes on";
}

TEST_F(MessageWindow, AFullPageInOverflowModeOnePausesThenScrolls) {
  struct Row {
    const char* tags;
    int letters;       // on the first line
    int32_t pause;     // before the scroll; 0: it scrolls at once
    std::vector<int32_t> steps;  // pixels scrolled in each frame
  };
  const std::vector<int32_t> onePixel(29, 1);
  std::vector<int32_t> twoPixels(14, 2);
  twoPixels.push_back(1);
  const std::vector<Row> rows = {
      // max(500, letters since the last scroll x (50 - speed)) milliseconds.
      {"<SPEED=20>", 10, 500, onePixel},
      {"<SPEED=20>", 30, 900, onePixel},
      {"<SPEED=20><SCROLLSPEED=8>", 10, 500, twoPixels},
      {"<SPEED=20><SCROLLSPEED=0>", 10, 500, {29}},  // all of it at once
      {"<SPEED=20><SCROLLSPEED=-5>", 10, 500, {29}},
      {"<SPEED=64>", 10, 0, onePixel},  // 50 or more: no pause
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tags) + " " + std::to_string(row.letters));
    Fresh();
    // One line fits; the second does not.
    Play("#TFC=1\r\n#TXA=0,0,480,28\r\n",
         std::string("<LINEOVERMODE=1>") + row.tags + std::string(static_cast<size_t>(row.letters), 'a') +
             "<BR>bc<C>\r\n");
    for (int guard = 0; Letters() < row.letters && guard < 200; ++guard) Tick();
    ASSERT_EQ(Letters(), row.letters);
    while (Window().State() == HHtxFile::kTimedWait) Tick();  // a letter's own pause
    Tick();  // the line end
    if (row.pause > 0) {
      ASSERT_EQ(Window().State(), HHtxFile::kTimedWait);
      EXPECT_EQ(Window().Timer(), row.pause);
      int frames = 0;
      while (Window().State() == HHtxFile::kTimedWait && frames < 100) {
        Tick();
        ++frames;
      }
      EXPECT_EQ(frames, (row.pause + 15) / 16);
    }
    ASSERT_EQ(Window().State(), HHtxFile::kScrolling);
    std::vector<int32_t> steps;
    int32_t y = LetterAt(0).second;
    while (Window().State() != HHtxFile::kRunning && steps.size() < 40) {
      Tick();
      steps.push_back(y - LetterAt(0).second);
      y = LetterAt(0).second;
    }
    EXPECT_EQ(steps, row.steps);
    EXPECT_EQ(Window().ScrollOffset(), 0);
    Tick();
    EXPECT_EQ(LetterAt(row.letters), std::pair(0, 0)) << "b on the line that scrolled in";
  }
}

TEST_F(MessageWindow, CommandTags) {
  // Letters after each frame, and the window's state at the end.
  struct Row {
    const char* text;
    std::vector<int> letters;
    int32_t state;
  };
  const std::vector<Row> rows = {
      {"ab<CLR>cd<C>", {1, 2, 0, 1, 2, 2}, HHtxFile::kClickWait},
      // 100 ms: seven frames of 16 ms, then the next letter.
      {"a<WAIT=100>b<C>", {1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, HHtxFile::kRunning},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Fresh();
    Play("#TFC=1\r\n", std::string(row.text) + "\r\n");
    std::vector<int> got;
    for (size_t f = 0; f < row.letters.size(); ++f) {
      Tick();
      got.push_back(Letters());
    }
    EXPECT_EQ(got, row.letters);
    EXPECT_EQ(Window().State(), row.state);
  }
  // The clear took away the letters' cells and pictures, and c stands
  // where the layout put it.
  Fresh();
  Play("#TFC=1\r\n", "ab<CLR>cd<C>\r\n");
  Ticks(3);
  const int32_t slots = Control().SlotCount();
  Tick();
  EXPECT_EQ(Control().SlotCount(), slots + 1);
  EXPECT_EQ(LetterAt(0), std::pair(28, 0));
}

TEST_F(MessageWindow, AFlashOrATransitionStopsTheWindowWithoutHoldingItsInput) {
  // A control button keeps the window's control waiting for a click.
  Play("#TFC=1,0,34\r\n", "a<SCR_EFFECT=1,64>b<C>\r\n");
  Tick();
  Tick();  // the flash starts
  EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kFlash);
  for (int f = 0; f < 3; ++f) {
    Tick(kDecide);
    EXPECT_EQ(Letters(), 1) << "nothing is updated while the flash runs";
    EXPECT_EQ(Window().State(), HHtxFile::kRunning);
  }
  Tick();
  EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kNormal);
  Tick();
  EXPECT_EQ(Letters(), 2);
  Tick();
  ASSERT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_TRUE(Control().IsButtonWaiting());

  // A transition run by the engine during the wait.
  g_layers->GetLayer(1)->LoadLayerFile("<64*64:FF0000>");
  g_layers->SetTransitionEffect(46, 64);
  g_layers->StartTransition();
  for (int f = 0; f < 3; ++f) {
    Tick(kDecide);
    EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kTransition);
    EXPECT_EQ(Window().State(), HHtxFile::kClickWait) << "the click does not reach the window";
    EXPECT_TRUE(Control().IsButtonWaiting()) << "no hold around a transition";
  }
  Tick();
  EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kNormal);
  Tick(kDecide);
  EXPECT_EQ(Window().State(), HHtxFile::kRunning);
}

TEST_F(MessageWindow, StartingWithNothingToShowChangesNothing) {
  Play("#TFC=1\r\n", "@CWT 0\r\n");
  Tick();
  const int32_t busy = Busy();
  EXPECT_EQ(Window().StartDisplay(), 1);
  EXPECT_EQ(Window().State(), HHtxFile::kIdle);
  EXPECT_EQ(Busy(), busy);
}

TEST_F(MessageWindow, ClickSkipModes) {
  struct Row {
    int mode;
    std::vector<Press> presses;
    std::vector<int> letters;
    std::vector<int32_t> states;
  };
  using S = HHtxFile::DisplayState;
  const std::vector<Row> rows = {
      // Mode 1: a click shows the rest up to the wait, which waits.
      {1, {kNone, kDecide, kNone, kDecide, kNone},
       {1, 8, 8, 8, 9},
       {S::kRunning, S::kClickWait, S::kClickWait, S::kRunning, S::kRunning}},
      // Mode 2: the wait is passed too, then letters come one by one again.
      {2, {kNone, kDecide, kNone, kNone, kNone},
       {1, 8, 8, 9, 10},
       {S::kRunning, S::kClickWait, S::kRunning, S::kRunning, S::kRunning}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    Fresh();
    Play("#TFC=1\r\n", "<CLICKSKIPMODE=" + std::to_string(row.mode) + ">abcdefgh<C>ijk<C>\r\n");
    std::vector<int> letters;
    std::vector<int32_t> states;
    for (const Press p : row.presses) {
      Tick(p);
      letters.push_back(Letters());
      states.push_back(Window().State());
    }
    EXPECT_EQ(letters, row.letters);
    EXPECT_EQ(states, row.states);
  }
}

TEST_F(MessageWindow, CancelDuringAWaitHidesTheListedLayersUntilAClick) {
  struct Row {
    const char* text;
    int frames;  // to reach the wait
    int32_t state;
  };
  const std::vector<Row> rows = {
      {"ab<C>", 3, HHtxFile::kClickWait},
      {"ab<N>", 3, HHtxFile::kPageWait},
      {"ab\r\n<SEL>x\r\ny", 4, HHtxFile::kChoiceWait},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Fresh();
    Play("#TFC=1,100\r\n", std::string("@LSH 0\r\n") + row.text + "\r\n");
    Ticks(row.frames);
    ASSERT_EQ(Window().State(), row.state);
    Tick(kCancel);
    EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kClickWait);
    EXPECT_FALSE(g_layers->FindLayer(0)->IsVisible());
    Tick(kDecide);
    EXPECT_EQ(g_layers->GetSceneState(), HLayerManager::kNormal);
    EXPECT_TRUE(g_layers->FindLayer(0)->IsVisible());
    Tick();
    EXPECT_EQ(Window().State(), row.state) << "the click that showed the layers passes no wait";
  }
}

TEST_F(MessageWindow, CtrlFastForwardAndMessageSkip) {
  const std::string text = "abc<C>def<N>ghi\r\n@CWT 0\r\n";
  // Ctrl held and fast-forward show everything at once and pass every
  // wait: a frame for each line end and wait, and the display is over.
  for (const bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl ? "Ctrl" : "fast-forward");
    Fresh();
    Play(kNarrow, text);
    if (ctrl) {
      hp().scriptedInput().KeyDown(platform::DIK_LCONTROL);
    } else {
      system_.RequestFastForward();
    }
    Tick();
    EXPECT_EQ(Letters(), 3);
    Ticks(6);
    EXPECT_FALSE(Window().IsDisplaying());
    hp().scriptedInput().KeyUp(platform::DIK_LCONTROL);
  }
  EXPECT_TRUE(system_.fast_forward);
  Tick(kDecide);
  EXPECT_FALSE(system_.fast_forward) << "a click ends fast-forward";

  // Message skip passes the one wait it was asked in.
  Fresh();
  Play(kNarrow, "abc<C>def<C>\r\n");
  Ticks(4);
  ASSERT_EQ(Window().State(), HHtxFile::kClickWait);
  system_.RequestMessageSkip();
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kRunning);
  EXPECT_FALSE(system_.message_skip_request) << "it lasts one frame";
  Ticks(5);
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  Ticks(3);
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
}

TEST_F(MessageWindow, AVoiceStartsWithItsLineAndStopsAtAPageWait) {
  PutWav("v.wav", 5000);
  struct Row {
    const char* text;
    bool after_c, after_n;  // still playing after leaving each wait
  };
  const std::vector<Row> rows = {
      {"<V=\"v.wav\">ab<C>cd<N>ef", true, false},
      {"<AUTOVOICESTOP><V=\"v.wav\">ab<C>cd<N>ef", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Fresh();
    Play("#TFC=1\r\n", std::string(row.text) + "\r\n");
    Tick();
    EXPECT_EQ(Letters(), 0) << "the voice tag takes a step of its own";
    EXPECT_TRUE(g_voice->IsPlaying());
    Ticks(3);
    ASSERT_EQ(Window().State(), HHtxFile::kClickWait);
    Tick(kDecide);
    Tick();
    EXPECT_EQ(g_voice->IsPlaying(), row.after_c);
    Ticks(2);
    ASSERT_EQ(Window().State(), HHtxFile::kPageWait);
    Tick(kDecide);
    Tick();
    EXPECT_EQ(g_voice->IsPlaying(), row.after_n);
  }
  // Read text passed at once leaves its waits in the same ways: the voice
  // goes on past the C wait and stops at the N wait. The second time round
  // the loop the line has been read.
  Fresh();
  Play("#TFC=1\r\n", "@CDF #n\r\n:L\r\n@CFM #n=#n+1\r\n<V=\"v.wav\">ab<C>cd<N>\r\n@CIF #n<2,\":L\"\r\n");
  system_.skip_read_text = true;
  for (int guard = 0; guard < 10 && !Window().IsDisplaying(); ++guard) Tick();
  for (int guard = 0; guard < 30 && Window().IsDisplaying(); ++guard) {
    const bool waiting = Window().State() == HHtxFile::kClickWait || Window().State() == HHtxFile::kPageWait;
    Tick(waiting ? kDecide : kNone);
  }
  for (int guard = 0; guard < 10 && !Window().IsDisplaying(); ++guard) Tick();
  ASSERT_TRUE(Window().IsDisplaying()) << "the second time round";
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_TRUE(system_.skipping_now);
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kRunning) << "the C wait passes without a click";
  EXPECT_TRUE(g_voice->IsPlaying());
  Tick();
  EXPECT_EQ(Window().State(), HHtxFile::kPageWait);
  Tick();
  EXPECT_NE(Window().State(), HHtxFile::kPageWait);
  EXPECT_FALSE(g_voice->IsPlaying()) << "leaving the N wait stops the voice";

  Fresh();
  Play("#TFC=1\r\n", "<V=\"v.wav\">a</V>b<C>\r\n");
  Tick();
  EXPECT_TRUE(g_voice->IsPlaying());
  Ticks(2);
  EXPECT_FALSE(g_voice->IsPlaying());
}

TEST_F(MessageWindow, RolesButtonsAnimationsAndStaticTexts) {
  // Cell 0 the text, 1 a plain role 5, 2 control button 34, 3 choice
  // button 100 (a template only), 4 the place of static text 0.
  Play("#TFC=1,5,34,100,200\r\n#TBP=1,3\r\n$STT=\"xy\"\r\n#BPS=34,10,20\r\n", "@CWT 0\r\n");
  Tick();
  HHtxFile& w = Window();
  EXPECT_EQ(w.Roles(), (std::vector<int32_t>{1, 5, 34, 100, 200}));
  EXPECT_EQ(w.TextCellIndex(), 0);
  EXPECT_EQ(w.IconCellIndex(), -1);
  // Role 5 has no button record, so the cell keeps its animation.
  ASSERT_NE(Control().AnimationState(1), nullptr);
  EXPECT_EQ(Control().AnimationState(1)->animation_number, 3);
  EXPECT_EQ(Control().CellButton(1), nullptr);
  ASSERT_NE(Control().GetButtonRecord(34), nullptr);
  EXPECT_EQ(Control().GetButtonRecord(34)->x, 10);
  EXPECT_EQ(Control().GetButtonRecord(100), nullptr) << "choice buttons wait for a choice";
  // Cancel and clicks beside the buttons end a wait without a value.
  EXPECT_TRUE(Control().ButtonSettings().cancel_enabled);
  EXPECT_TRUE(Control().ButtonSettings().outside_enabled);
  EXPECT_FALSE(Control().ButtonSettings().cancel_report);
  EXPECT_FALSE(Control().ButtonSettings().outside_report);
  ASSERT_EQ(w.StaticTexts().Count(), 1);
  EXPECT_TRUE(w.StaticTexts().Item(0)->IsDrawn());
  // Its glyphs go before the place cell, which stays last.
  EXPECT_EQ(Control().FindCellByHandle(w.StaticTexts().Item(0)->place), Control().CellCount() - 1);
}

TEST_F(MessageWindow, WithoutATextCellTheTextRunsWithoutLetters) {
  Play("#TFC=0,2\r\n", "ab<C>cd\r\n@CWT 0\r\n");
  Ticks(3);
  EXPECT_EQ(Window().State(), HHtxFile::kClickWait);
  EXPECT_EQ(Control().CellCount(), 2);
  EXPECT_EQ(IconAnimation(), 0);
  Tick(kDecide);
  Ticks(3);
  EXPECT_FALSE(Window().IsDisplaying());
  EXPECT_EQ(Busy(), 0);
}

TEST_F(MessageWindow, AWrongExtensionLeavesTheWindowEmpty) {
  Put("w.txt", "#TFC=1\r\n");
  HCellControl control;
  HHtxFile window(control);
  window.Load("w.txt");
  EXPECT_EQ(platform::ErrorLog::History(), std::vector<std::string>{"HHtxFile::Load()"});
  EXPECT_EQ(control.CellCount(), 0);
}

}  // namespace
}  // namespace hestrel
