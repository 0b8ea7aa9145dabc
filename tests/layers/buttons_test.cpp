// Buttons: reading button files, hit areas, looks, state changes, and the
// wait for a decision driven by scripted input frame by frame, with what it
// writes into the engine and the sounds it plays. A button's look is the
// animation number its cell was asked to show.
#include "layers/hbt_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/texts.h"
#include "layers/cell_control.h"
#include "layers/layer.h"
#include "layers/layer_rig.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/headless/headless.h"
#include "platform/input/dik.h"
#include "platform/platform.h"

namespace hestrel {
namespace {

using platform::Pixel;
using platform::Rect;

// The animation number the cell was asked to show, -1 for none; and
// whether that animation runs.
int32_t Look(const HCellControl& c, int32_t cell) {
  const HCellAnimationState* a = c.AnimationState(cell);
  return a ? a->animation_number : -1;
}
bool Running(const HCellControl& c, int32_t cell) {
  const HCellAnimationState* a = c.AnimationState(cell);
  return a && !a->stopped;
}

// Labelled animations that wait long, so that a press look shown by them
// runs until the test stops it.
std::string LongAnimations(std::initializer_list<int> numbers) {
  std::string s;
  for (int n : numbers) {
    s += ':';
    s += std::to_string(n);
    s += "\r\n@CWT 100000\r\n";
  }
  return s;
}

// Sound entries 0 to 5 of every button file here.
constexpr char kSounds[] = "$SEF=\"s0.wav\",\"s1.wav\",\"s2.wav\",\"s3.wav\",\"s4.wav\",\"s5.wav\"\r\n";

class Buttons : public test_tools::LayerRig {
 protected:
  void SetUp() override {
    LayerRig::SetUp();
    saved_input_ = g_input;
    g_input = &input_;
    // The animation lines of the button files are command lines.
    system_.BuildCommandSignatureTable();
    const platform::audio_test::Bytes wav = platform::audio_test::DcWav(22050, 2000);
    for (const char* name : {"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav", "s5.wav"}) {
      Put(name, std::string(wav.begin(), wav.end()));
    }
    // Values no decision writes, to see which ones are written.
    system_.last_chosen_button = 77;
    system_.choice_value = 77;
    system_.decision_x = system_.decision_y = -5;
  }
  void TearDown() override {
    layer_.reset();
    g_input = saved_input_;
    LayerRig::TearDown();
  }

  platform::headless::ScriptedInput& In() {
    return static_cast<platform::headless::HeadlessPlatform&>(platform_.get()).scriptedInput();
  }

  // The button file with the sound entries, shown on a fresh layer.
  HCellControl& Load(const std::string& text) {
    Put("b.hbt", text + kSounds);
    layer_.emplace();
    layer_->LoadLayerFile("b.hbt");
    layer_->ShowNext();
    return layer_->ShownControl();
  }

  // One frame: the input of the words, the engine's poll, the layer's
  // update. Words: "m X Y" moves the pointer, "click" and "rclick" press a
  // mouse button, "enter", "space", "up", "down", "left" and "right" tap a
  // key, "stop N" stops the animation of cell N first.
  void Frame(const std::string& words) {
    std::istringstream in(words);
    for (std::string w; in >> w;) {
      if (w == "m") {
        int x = 0, y = 0;
        in >> x >> y;
        In().MouseMove(x, y);
      } else if (w == "click" || w == "rclick") {
        const int button = w == "click" ? 0 : 1;
        In().MouseDown(button);
        In().MouseUp(button);
      } else if (w == "stop") {
        int cell = 0;
        in >> cell;
        layer_->ShownControl().StopAnimation(cell);
      } else {
        static const std::map<std::string, int> kKeys = {
            {"enter", platform::DIK_RETURN}, {"space", platform::DIK_SPACE}, {"up", platform::DIK_UP},
            {"down", platform::DIK_DOWN},    {"left", platform::DIK_LEFT},   {"right", platform::DIK_RIGHT}};
        const auto key = kKeys.find(w);
        if (key == kKeys.end()) {
          ADD_FAILURE() << "unknown input " << w;
        } else {
          In().Tap(key->second);
        }
      }
    }
    input_.Poll();
    layer_->Update();
  }

  // What a frame left: the looks of the cells (the animation number each
  // was asked for, "-" for none), the focus, the wait, the engine's values,
  // the pointer warps of the frame and the sound entries started (which are
  // then stopped).
  std::string State() {
    HCellControl& c = layer_->ShownControl();
    std::ostringstream s;
    s << "looks";
    for (int32_t i = 0; i < c.CellCount(); ++i) {
      const int32_t a = Look(c, i);
      if (a < 0) {
        s << " -";
      } else {
        s << " " << a;
      }
    }
    s << ", hover " << c.HoverButton() << (c.IsButtonWaiting() ? ", waiting" : "");
    s << ", last " << system_.last_chosen_button << ", choice " << system_.choice_value;
    s << ", at " << system_.decision_x << " " << system_.decision_y << ", on {";
    for (int32_t n : system_.on_buttons) s << " " << n;
    s << " }";
    const auto& warps = In().WarpLog();
    for (; warps_seen_ < warps.size(); ++warps_seen_) {
      s << ", warp " << warps[warps_seen_].x << " " << warps[warps_seen_].y;
    }
    s << ", sounds {";
    for (int32_t n = 0; n < c.SoundEffects().Count(); ++n) {
      if (c.SoundEffects().IsPlaying(n)) s << " " << n;
    }
    s << " }";
    c.SoundEffects().StopAll();
    return s.str();
  }

  struct Step {
    const char* input;
    const char* state;  // State() after the frame
  };
  void Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      Frame(steps[i].input);
      EXPECT_EQ(State(), steps[i].state) << "step " << i << ": " << steps[i].input;
    }
  }
  // The pointer at (x, y) when the wait starts, one frame: the button that
  // then has the focus. The wait ends again.
  int32_t HoverAt(HCellControl& c, int x, int y) {
    In().MouseMove(x, y);
    c.BeginButtonWait();
    c.Update(1);
    const int32_t n = c.HoverButton();
    c.EndButtonWait();
    return n;
  }

  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  HInputState input_;
  HInputState* saved_input_ = nullptr;
  std::optional<HLayer> layer_;
  size_t warps_seen_ = 0;
};

// Non-default fields of a record, in a fixed order.
std::string Describe(const HButtonRecord& r) {
  static const char* kKinds[] = {"push", "toggle", "group"};
  std::ostringstream s;
  s << r.number << " " << (r.kind >= 0 && r.kind <= 2 ? kKinds[r.kind] : "kind?");
  if (r.kind == HButtonRecord::kGroup) s << " " << r.group;
  if (r.decidable) s << " decides";
  if (r.x || r.y) s << " at " << r.x << "," << r.y;
  auto list = [&s](const char* name, const auto& values) {
    bool any = false;
    for (int32_t v : values) any |= v != -1;
    if (!any) return;
    s << " " << name;
    for (size_t i = 0; i < values.size(); ++i) s << (i ? "," : " ") << values[i];
  };
  list("looks", r.animations);
  list("sounds", r.sounds);
  for (size_t code = 0; code < r.navigation.size(); ++code) {
    if (r.navigation[code] != -1) s << " " << code << ">" << r.navigation[code];
  }
  if (r.cursor_dx || r.cursor_dy) s << " cursor " << r.cursor_dx << "," << r.cursor_dy;
  if (r.on) s << " on";
  if (!r.enabled) s << " disabled";
  if (!r.visible) s << " hidden";
  if (!r.report) s << " silent";
  if (r.hit_width || r.hit_height) s << " box " << r.hit_width << "x" << r.hit_height;
  if (r.hit_kind != HButtonRecord::kHitBox) s << " hit " << r.hit_kind << " slot " << r.hit_slot;
  if (r.frame_mode) s << " frame " << r.frame_mode;
  if (r.hit_mask) s << " mask";
  return s.str();
}

std::string Describe(const HButtonSettings& b) {
  std::ostringstream s;
  s << "start";
  for (size_t code = 0; code < b.start_navigation.size(); ++code) {
    if (b.start_navigation[code] != -1) s << " " << code << ">" << b.start_navigation[code];
  }
  if (b.cancel_enabled) s << ", cancel " << b.cancel_sound;
  if (!b.cancel_report) s << ", cancel silent";
  if (b.outside_enabled) s << ", outside " << b.outside_sound;
  if (!b.outside_report) s << ", outside silent";
  if (!b.choice_report) s << ", no choice";
  return s.str();
}

// The buttons in cell order, " | " between them.
std::string Describe(const HCellControl& c) {
  std::string s;
  for (int32_t i = 0; i < c.CellCount(); ++i) {
    const HButtonRecord* r = c.CellButton(i);
    s += (i ? " | " : "") + (r ? Describe(*r) : std::string("none"));
  }
  return s;
}

// ---- Button files ----

TEST_F(Buttons, ButtonFilesGiveRecordsSettingsAndCells) {
  const std::string bad = std::string("b.hbt") + kValueCountBefore;
  struct Case {
    const char* name;
    const char* text;
    const char* buttons;   // Describe of the control
    const char* settings;  // Describe of its settings
    std::string log;       // the one message, "" for none
  };
  const Case cases[] = {
      {"push buttons first, then toggles; a bad number ends the other keys",
       "#BMN=1\r\n#BMS=2\r\n#BMN=3\r\n#BPS=1,10,20\r\n#BPS=9,0,0\r\n#BNP=1,0,1,2,3\r\n",
       "1 push decides at 10,20 | 3 push decides | 2 toggle", "start",
       bad + "#BPS" + kBadButtonNumberAfter},
      {"a later key declares again, with reset fields", "#BMS=1\r\n#BMN=1\r\n#BMN=2\r\n", "1 toggle | 2 push decides",
       "start", ""},
      {"group buttons come last and decide the kind", "#BMN=1\r\n#BMG=1,4\r\n#BMS=1\r\n#BMN=2\r\n",
       "1 group 4 | 2 push decides", "start", ""},
      {"a negative declaration ends the lists; the other keys are read",
       "#BMN=1\r\n#BMN=-4\r\n#BMN=2\r\n#BMS=3\r\n#BPS=1,7,8\r\n", "1 push decides at 7,8", "start",
       bad + "#BMN" + kBadButtonNumberAfter},
      {"every key of a button",
       "#CGN=1\r\n$CGF=\"<12*8>\"\r\n#ALL=0,0\r\n#BMN=1\r\n#BMN=2\r\n#BPS=1,10,20\r\n#BAB=1,30,40\r\n"
       "#BNP=1,0,1,2,3\r\n#BSP=2,5,6,7,8,9,10,11\r\n#BNS=1,4,5\r\n#BSS=2,1,2,3,4\r\n#BDO=1\r\n#BDD=1\r\n"
       "#BDH=2\r\n#BDN=2\r\n#BDR=1\r\n#BTR=1,2\r\n#BDM=2,3,-4\r\n#BAG=2,0\r\n",
       "1 push decides at 10,20 looks 0,1,2,3,-1,-1,-1 sounds 4,5,-1,-1 on disabled silent box 30x40 frame 2 | "
       "2 push looks 5,6,7,8,9,10,11 sounds 1,2,3,4 cursor 3,-4 hidden box 12x8 hit 1 slot 0",
       "start", ""},
      // The file's left column is code 4 and its right column code 6.
      {"navigation and the settings",
       "#BMN=1\r\n#BMN=2\r\n#BNF=1,21,22,23,24\r\n#BNE=2,1,2,3,4,5,6,7,8\r\n#BNF=2,9,9,9,9\r\n"
       "#BNE=-1,31,32,33,34,35,36,37,38\r\n#BDR=-1\r\n#BDR=-2\r\n#BCP=4\r\n#BCP=6\r\n#BOP=7\r\n",
       "1 push decides 2>22 4>23 6>24 8>21 | 2 push decides 1>6 2>2 3>8 4>3 6>4 7>5 8>1 9>7",
       "start 1>36 2>32 3>38 4>33 6>34 7>35 8>31 9>37, cancel 4, cancel silent, outside 7, outside silent", ""},
      {"a bad #BDR number ends the keys, #BCP and #BOP included", "#BMN=1\r\n#BDR=-3\r\n#BTR=1,1\r\n#BCP=4\r\n",
       "1 push decides", "start", bad + "#BDR" + kBadButtonNumberAfter},
      {"a line short of values is not applied", "#BMN=1\r\n#BPS=1,5\r\n#BTR=1,1\r\n", "1 push decides frame 1",
       "start", bad + "#BPS" + kValueCountAfter},
      {"no buttons, no cells", "#BPS=1,5,5\r\n", "", "start", bad + "#BPS" + kBadButtonNumberAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ErrorLog::Clear();
    HCellControl& control = Load(c.text);
    EXPECT_EQ(Describe(control), c.buttons);
    EXPECT_EQ(Describe(control.ButtonSettings()), c.settings);
    EXPECT_EQ(control.SoundEffects().Count(), 6);
    const auto& log = platform::ErrorLog::History();
    if (c.log.empty()) {
      EXPECT_TRUE(log.empty()) << log.front();
    } else {
      EXPECT_EQ(log, std::vector<std::string>{c.log});
    }
  }
}

TEST_F(Buttons, ButtonFilesKeepTheCellsOfTheSetAndRefuseOtherExtensions) {
  Put("b.hbt", "#BMN=1\r\n#BMN=2\r\n#BMN=3\r\n");
  HLayer layer;
  // A picture loaded first has a cell: the buttons go onto the cells there are.
  layer.LoadLayerFile("<4*4>");
  layer.LoadLayerFile("b.hbt");
  layer.ShowNext();
  EXPECT_EQ(Describe(layer.ShownControl()), "1 push decides");
  EXPECT_EQ(Logged(kSetButtonBadCell), 2);

  HCellControl control;
  HHbtFile hbt(control);
  hbt.Load("b.han");
  EXPECT_EQ(control.CellCount(), 0);
  EXPECT_EQ(Logged("HHbtFile::Load()"), 1);
}

// ---- Hit areas ----

TEST_F(Buttons, HitMasksFollowThePicturesPixels) {
  constexpr Pixel kOpaque = 0xFF808080u, kClear = 0x00808080u, kRed = 0x00FF0000u, kBlue = 0x000000FFu;
  AddPicture("p.yga", 4, 4, std::vector<Pixel>(16, kOpaque));
  pictures_["p.yga"].pixels[1 * 4 + 1] = kClear;
  AddPicture("k.bmp", 4, 4, std::vector<Pixel>(16, kRed));
  pictures_["k.bmp"].pixels[2 * 4 + 2] = kBlue;
  pictures_["k.bmp"].pixels[0] = kBlue;
  // Slot 0 the alpha picture, 1 the picture keyed blue by colour, 2 keyed
  // by its pixel (0, 0), 3 the alpha picture's rectangle from (2, 2) to
  // (6, 6), half of it beyond the surface, 4 an alpha picture drawn additively.
  HCellControl& c = Load(
      "#CGN=5\r\n$CGF=\"p.yga\",\":&0000FF:k.bmp\",\":@0,0:k.bmp\",\":+:p.yga\"\r\n"
      "#ALL=0,0\r\n#ALL=1,1\r\n#ALL=2,2\r\n#RNG=3,0,2,2,6,6\r\n#ALL=4,3\r\n"
      "#BMN=1\r\n#BMN=2\r\n#BMN=3\r\n#BMN=4\r\n#BMN=5\r\n#BMN=9\r\n"
      "#BPS=2,100,0\r\n#BPS=3,200,0\r\n#BPS=4,300,0\r\n#BPS=5,400,0\r\n"
      "#BAR=1,0\r\n#BAR=2,1\r\n#BAR=3,2\r\n#BAR=4,3\r\n#BAR=5,4\r\n"
      // Button 9, in the last cell, covers the whole row.
      "#BAB=9,500,4\r\n");
  struct Case {
    const char* what;
    int x, y;
    int32_t hovered;
  };
  const Case cases[] = {
      {"an opaque pixel", 0, 0, 1},
      {"a clear pixel misses; the next box holding the point is hit", 1, 1, 9},
      {"the key colour in the pixels' order misses", 102, 2, 9},
      {"another colour hits", 101, 2, 2},
      {"the pixel key misses where the picture has its colour", 202, 2, 9},
      {"and hits elsewhere", 201, 1, 3},
      {"a rectangle's pixel on the surface", 301, 1, 4},
      {"a rectangle's pixel beyond the surface misses", 302, 2, 9},
      {"a picture drawn additively hits in its whole box", 401, 1, 5},
      {"outside every box", 10, 10, -1},
  };
  for (const Case& k : cases) EXPECT_EQ(HoverAt(c, k.x, k.y), k.hovered) << k.what;
  EXPECT_EQ(Describe(*c.GetButtonRecord(4)), "4 push decides at 300,0 box 4x4 hit 2 slot 3 mask");
  EXPECT_EQ(Describe(*c.GetButtonRecord(5)), "5 push decides at 400,0 box 4x4 hit 2 slot 4");
}

TEST_F(Buttons, HitSizesComeFromTheSlot) {
  HCellControl c;
  c.AddCgSlots(3, 0);
  c.CreateCgBox(0, 30, 20, 0xFFFFFFFF, true);
  const Rect part{5, 5, 15, 12};
  c.CreateCgBox(1, 30, 20, 0xFFFFFFFF, false);
  c.SetCgSourceRect(1, &part);
  c.MakeBarCg(2, 1, 1);  // a picture without a surface
  c.AddCells(3, 0);
  struct Case {
    int32_t kind, slot;
    const char* described;
  };
  const Case cases[] = {
      {HButtonRecord::kHitSlotSize, 0, "1 push decides box 30x20 hit 1 slot 0"},
      {HButtonRecord::kHitSlotRegion, 0, "1 push decides box 30x20 hit 2 slot 0 mask"},
      {HButtonRecord::kHitSlotSize, 1, "1 push decides box 10x7 hit 1 slot 1"},
      {HButtonRecord::kHitSlotRegion, 2, "1 push decides box 640x480 hit 2 slot 2"},
  };
  for (const Case& k : cases) {
    HButtonRecord r;
    r.number = 1;
    r.hit_kind = k.kind;
    r.hit_slot = k.slot;
    c.SetButton(0, &r);
    EXPECT_EQ(Describe(*c.CellButton(0)), k.described);
  }
  EXPECT_EQ(platform::ErrorLog::History().size(), 0u);
}

// ---- Looks ----

TEST_F(Buttons, TheLookIsTheAnimationOfTheState) {
  struct Case {
    const char* what;
    int32_t kind;
    bool on, enabled, hover, pressed;
    int32_t animation;
  };
  const Case cases[] = {
      {"normal", HButtonRecord::kPush, false, true, false, false, 101},
      {"hover", HButtonRecord::kPush, false, true, true, false, 102},
      {"pressed over hover", HButtonRecord::kPush, false, true, true, true, 103},
      {"a push button on keeps the plain looks", HButtonRecord::kPush, true, true, false, false, 101},
      {"a toggle on", HButtonRecord::kToggle, true, true, false, false, 104},
      {"a toggle on, hover", HButtonRecord::kToggle, true, true, true, false, 105},
      {"a group button on, pressed", HButtonRecord::kGroup, true, true, false, true, 106},
      {"disabled", HButtonRecord::kPush, false, false, true, false, 100},
      {"a disabled toggle on and pressed stays at the first look", HButtonRecord::kToggle, true, false, true, true,
       100},
  };
  for (const Case& k : cases) {
    HCellControl c;
    c.AddCells(1, 0);
    HButtonRecord r;
    r.number = 1;
    for (int32_t i = 0; i < HButtonRecord::kLookCount; ++i) r.animations[static_cast<size_t>(i)] = 100 + i;
    r.kind = k.kind;
    r.on = k.on;
    r.enabled = k.enabled;
    r.hover = k.hover;
    r.pressed = k.pressed;
    c.SetButton(0, &r);
    EXPECT_EQ(Look(c, 0), k.animation) << k.what;
    EXPECT_TRUE(Running(c, 0)) << k.what;
  }
}

TEST_F(Buttons, HiddenButtonsAndLooksWithoutAnAnimationShowNothing) {
  HCellControl c;
  c.AddCgSlots(1, 0);
  c.CreateCgBox(0, 4, 4, 0xFFFF0000, false);
  c.AddCells(1, 0);
  HButtonRecord r;
  r.number = 1;
  r.animations[HButtonRecord::kNormal] = 7;
  c.SetButton(0, &r);
  c.SetCellPicture(0, 0);  // the picture the animation would show
  c.SetButtonVisible(1, false);
  EXPECT_EQ(Look(c, 0), -1);
  EXPECT_EQ(c.CellSlot(0), -1);
  c.SetButtonVisible(1, true);
  EXPECT_EQ(Look(c, 0), 7);
  c.SetButtonEnabled(1, false);  // no disabled look
  EXPECT_EQ(Look(c, 0), -1);
  c.SetButton(0, nullptr);
  EXPECT_EQ(c.CellButton(0), nullptr);
  EXPECT_EQ(c.FindButtonCell(1), -1);
}

TEST_F(Buttons, FrameModesClipOrStretchTheCellToTheHitBox) {
  struct Case {
    int32_t mode;
    const char* clip;  // "" none
    const char* size;  // "" none
  };
  const Case cases[] = {
      {HButtonRecord::kFrameNone, "", ""},
      {HButtonRecord::kFrameClip, "{25,36,65,66}", ""},  // absolute, at the origin (20, 30)
      {HButtonRecord::kFrameStretch, "", "40x30"},
      {7, "{0,0,1,1}", "2x2"},  // an unknown mode leaves them as they were
  };
  for (const Case& k : cases) {
    HCellControl c;
    c.AddCells(1, 0);
    c.SetOrigin(20, 30);
    c.SetCellSize(0, 2, 2);
    const Rect before{-20, -30, -19, -29};
    c.SetCellClip(0, &before);
    HButtonRecord r;
    r.number = 1;
    r.x = 5;
    r.y = 6;
    r.hit_width = 40;
    r.hit_height = 30;
    r.animations[HButtonRecord::kNormal] = 0;
    r.frame_mode = k.mode;
    c.SetButton(0, &r);
    const HCellDrawState& s = *c.CellState(0);
    EXPECT_EQ(s.clip ? ShowRect(*s.clip) : "", k.clip) << k.mode;
    EXPECT_EQ(s.own_size ? std::to_string(s.own_size->w) + "x" + std::to_string(s.own_size->h) : "", k.size)
        << k.mode;
  }
}

TEST_F(Buttons, WrongNumbersCellsAndSlotsAreLoggedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(HCellControl&, HButtonRecord&)> run;
    const char* message;  // nullptr: nothing logged
    const char* buttons;  // Describe afterwards
  };
  const Case cases[] = {
      {"a cell outside the cells", [](HCellControl& c, HButtonRecord& r) { c.SetButton(2, &r); }, kSetButtonBadCell,
       "none | none"},
      {"a negative number",
       [](HCellControl& c, HButtonRecord& r) {
         r.number = -3;
         c.SetButton(0, &r);
       },
       kSetButtonBadNumber, "none | none"},
      {"a number another cell has",
       [](HCellControl& c, HButtonRecord& r) {
         c.SetButton(0, &r);
         r.x = 9;
         c.SetButton(1, &r);
       },
       kSetButtonDuplicate, "1 push decides | none"},
      {"the same number again on the same cell",
       [](HCellControl& c, HButtonRecord& r) {
         c.SetButton(0, &r);
         r.x = 9;
         c.SetButton(0, &r);
       },
       nullptr, "1 push decides at 9,0 | none"},
      {"a hit size from a slot outside",
       [](HCellControl& c, HButtonRecord& r) {
         r.hit_kind = HButtonRecord::kHitSlotSize;
         r.hit_slot = 3;
         r.hit_width = 5;
         c.SetButton(0, &r);
       },
       kButtonMapSizeBadSlot, "1 push decides box 5x0 hit 1 slot 3 | none"},
      {"a hit mask from a slot outside",
       [](HCellControl& c, HButtonRecord& r) {
         r.hit_kind = HButtonRecord::kHitSlotRegion;
         r.hit_slot = -1;
         c.SetButton(0, &r);
       },
       kButtonMapRegionBadSlot, "1 push decides hit 2 slot -1 | none"},
      {"the focus given to a number without a button", [](HCellControl& c, HButtonRecord&) { c.SetHandleButton(4); },
       kHandleButtonBadNumber, "none | none"},
      {"or to a negative number", [](HCellControl& c, HButtonRecord&) { c.SetHandleButton(-1); }, nullptr,
       "none | none"},
      {"state changes of a number without a button",
       [](HCellControl& c, HButtonRecord&) {
         c.SetButtonOn(4, true);
         c.SetButtonEnabled(4, false);
         c.SetButtonVisible(4, false);
         c.SetButtonDecidable(4, false);
         c.SetButtonReport(4, false);
       },
       nullptr, "none | none"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    platform::ErrorLog::Clear();
    HCellControl c;
    c.AddCells(2, 0);
    HButtonRecord r;
    r.number = 1;
    k.run(c, r);
    EXPECT_EQ(Describe(c), k.buttons);
    const auto& log = platform::ErrorLog::History();
    if (k.message) {
      EXPECT_EQ(log, std::vector<std::string>{k.message});
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

// ---- The wait, frame by frame ----

// Two push buttons at (100, 50) and (100, 150), 80 x 40; their looks are
// 10 to 16 and 20 to 26, their sounds entries 0 to 3.
const std::string kPushButtons =
    "#BMN=1\r\n#BMN=2\r\n#BPS=1,100,50\r\n#BPS=2,100,150\r\n#BAB=1,80,40\r\n#BAB=2,80,40\r\n"
    "#BSP=1,10,11,12,13,14,15,16\r\n#BSP=2,20,21,22,23,24,25,26\r\n#BSS=1,0,1,2,3\r\n#BSS=2,0,1,2,3\r\n" +
    LongAnimations({13, 23});

TEST_F(Buttons, APushButtonDecidesAndTheWaitEndsWithItsPressAnimation) {
  HCellControl& c = Load(kPushButtons);
  c.SetOrigin(20, 30);  // button 1 covers (120, 80) to (200, 120), button 2 (120, 180) to (200, 220)
  EXPECT_EQ(State(), "looks 11 21, hover -1, last 77, choice 77, at -5 -5, on { }, sounds { }");
  ASSERT_TRUE(layer_->StartInput());
  EXPECT_TRUE(layer_->IsBusy());
  Run({
      {"", "looks 11 21, hover -1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"m 130 90", "looks 12 21, hover 1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { 0 }"},
      {"m 130 190", "looks 11 22, hover 2, waiting, last 77, choice 77, at -5 -5, on { }, sounds { 0 }"},
      // The values are written in the frame of the press.
      {"click", "looks 11 23, hover 2, waiting, last 2, choice 2, at -5 -5, on { }, sounds { 1 }"},
      // While the press animation runs nothing else happens.
      {"m 130 90 click", "looks 11 23, hover 2, waiting, last 2, choice 2, at -5 -5, on { }, sounds { }"},
      {"stop 1", "looks 11 21, hover -1, last 2, choice 2, at -5 -5, on { }, sounds { }"},
      {"m 130 190 click", "looks 11 21, hover -1, last 2, choice 2, at -5 -5, on { }, sounds { }"},
  });
  EXPECT_FALSE(layer_->IsBusy());
}

TEST_F(Buttons, APressedButtonWithoutAPressAnimationEndsTheWaitAtOnce) {
  HCellControl& c = Load("#BMN=1\r\n#BAB=1,10,10\r\n#BNP=1,-1,11,12,-1\r\n");
  c.BeginButtonWait();
  Run({
      {"m 5 5 enter", "looks -, hover 1, waiting, last 1, choice 1, at -5 -5, on { }, sounds { }"},
      {"", "looks 11, hover -1, last 1, choice 1, at -5 -5, on { }, sounds { }"},
  });
}

TEST_F(Buttons, TogglesFlipAndGroupButtonsExcludeEachOther) {
  // Toggle 3 at (0, 0), group buttons 4 and 5 of group 1 at (0, 100) and
  // (0, 200), 50 x 50, and button 6 of group 2, on from the start; looks 30
  // to 36, 40 to 46, 50 to 56 and 60 to 66.
  Load("#BMS=3\r\n#BMG=4,1\r\n#BMG=5,1\r\n#BMG=6,2\r\n#BPS=4,0,100\r\n#BPS=5,0,200\r\n#BPS=6,0,300\r\n"
       "#BAB=3,50,50\r\n#BAB=4,50,50\r\n#BAB=5,50,50\r\n#BSP=3,30,31,32,33,34,35,36\r\n"
       "#BSP=4,40,41,42,43,44,45,46\r\n#BSP=5,50,51,52,53,54,55,56\r\n#BSP=6,60,61,62,63,64,65,66\r\n"
       "#BSS=3,0,1,2,3\r\n#BSS=4,0,1,2,3\r\n#BSS=5,0,1,2,3\r\n#BDO=6\r\n" +
       LongAnimations({33, 36, 43, 46, 53, 56}));
  system_.on_buttons = {99};  // another control's list
  layer_->StartInput();
  Run({
      {"m 10 10", "looks 32 41 51 64, hover 3, waiting, last 77, choice 77, at -5 -5, on { 99 }, sounds { 0 }"},
      // Toggles and group buttons do not end the wait and write no choice.
      {"click", "looks 36 41 51 64, hover 3, waiting, last 77, choice 77, at -5 -5, on { 3 6 }, sounds { 1 }"},
      {"stop 0", "looks 35 41 51 64, hover 3, waiting, last 77, choice 77, at -5 -5, on { 3 6 }, sounds { }"},
      // An on toggle plays its on-decide sound and goes off.
      {"click", "looks 33 41 51 64, hover 3, waiting, last 77, choice 77, at -5 -5, on { 6 }, sounds { 3 }"},
      {"stop 0 m 10 110",
       "looks 31 42 51 64, hover 4, waiting, last 77, choice 77, at -5 -5, on { 6 }, sounds { 0 }"},
      {"click", "looks 31 46 51 64, hover 4, waiting, last 77, choice 77, at -5 -5, on { 4 6 }, sounds { 1 }"},
      {"stop 1 m 10 210",
       "looks 31 44 52 64, hover 5, waiting, last 77, choice 77, at -5 -5, on { 4 6 }, sounds { 0 }"},
      // The other button of group 1 goes off; the one of group 2 stays on.
      {"click", "looks 31 41 56 64, hover 5, waiting, last 77, choice 77, at -5 -5, on { 5 6 }, sounds { 1 }"},
      {"stop 2", "looks 31 41 55 64, hover 5, waiting, last 77, choice 77, at -5 -5, on { 5 6 }, sounds { }"},
      // The group button that is on stays on.
      {"click", "looks 31 41 56 64, hover 5, waiting, last 77, choice 77, at -5 -5, on { 5 6 }, sounds { 3 }"},
  });
}

TEST_F(Buttons, TheKeysMoveTheFocusByDirectionCode) {
  // Buttons 1 to 4 in a row at x 100, 200, 300, 400 (y 50, 50 x 20) on a
  // layer at (20, 30); 2 is disabled and 4 hidden. Codes: 6 from 1 leads to
  // 2, from 2 to 3; 4 from 3 leads to 4, from 4 to 2 and from 2 to 4; 9
  // from 1 leads to 3. With no focus, 2 leads to 1 and 8 to 3. Button 1
  // puts the pointer 10, 5 further in; focus sounds are entries 1 and 3.
  HCellControl& c = Load(
      "#BMN=1\r\n#BMN=2\r\n#BMN=3\r\n#BMN=4\r\n#BPS=1,100,50\r\n#BPS=2,200,50\r\n#BPS=3,300,50\r\n"
      "#BPS=4,400,50\r\n#BAB=1,50,20\r\n#BAB=2,50,20\r\n#BAB=3,50,20\r\n#BAB=4,50,20\r\n"
      "#BNP=1,10,11,12,13\r\n#BNP=2,20,21,22,23\r\n#BNP=3,30,31,32,33\r\n#BNP=4,40,41,42,43\r\n"
      "#BNS=1,1,-1\r\n#BNS=3,3,-1\r\n#BDD=2\r\n#BDH=4\r\n"
      "#BNF=2,-1,-1,4,3\r\n#BNF=3,-1,-1,4,-1\r\n#BNF=4,-1,-1,2,-1\r\n#BNF=-1,3,1,-1,-1\r\n"
      "#BNE=1,-1,-1,-1,2,-1,-1,3,-1\r\n#BDM=1,10,5\r\n");
  c.SetOrigin(20, 30);
  layer_->StartInput();
  Run({
      {"", "looks 11 20 31 -, hover -1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      // Code 2 with no focus: the start navigation.
      {"down", "looks 12 20 31 -, hover 1, waiting, last 77, choice 77, at -5 -5, on { }, warp 130 85, sounds { 1 }"},
      // Code 6 (the left key) passes over the disabled button.
      {"left", "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, warp 320 80, sounds { 3 }"},
      // The pointer where the warp put it keeps the focus.
      {"", "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      // Code 4 (the right key) runs into a circle of buttons that cannot
      // take the focus, and code 8 has no target: the focus stays.
      {"right", "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"up", "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"m 0 0", "looks 11 20 31 -, hover -1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"up", "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, warp 320 80, sounds { 3 }"},
      {"m 125 85", "looks 12 20 31 -, hover 1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { 1 }"},
      // Code 9 (up with left).
      {"up left",
       "looks 11 20 32 -, hover 3, waiting, last 77, choice 77, at -5 -5, on { }, warp 320 80, sounds { 3 }"},
      {"enter", "looks 11 20 33 -, hover 3, waiting, last 3, choice 3, at -5 -5, on { }, sounds { }"},
  });
}

TEST_F(Buttons, CancelAndClicksBesideTheButtonsFollowTheSettings) {
  // Button 1 at (0, 0), 50 x 50, looks 10 to 16, focus sound 0, decide
  // sound 1; the cancel sound is entry 4 and the outside sound 5.
  const std::string button = "#BMN=1\r\n#BAB=1,50,50\r\n#BSP=1,10,11,12,13,14,15,16\r\n#BNS=1,0,1\r\n";
  struct Case {
    const char* what;
    const char* keys;
    bool choiceReport;
    const char* input;
    const char* state;
  };
  const Case cases[] = {
      {"without #BCP cancel does nothing", "", true, "m 100 100 space",
       "looks 11, hover -1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"cancel writes -2 and where the pointer is", "#BCP=4\r\n", true, "m 100 100 rclick",
       "looks 11, hover -1, last -2, choice -2, at 100 100, on { }, sounds { 4 }"},
      {"cancel that does not report ends the wait", "#BCP=4\r\n#BDR=-2\r\n", true, "m 100 100 space",
       "looks 11, hover -1, last 77, choice 77, at -5 -5, on { }, sounds { 4 }"},
      {"without #BOP a click beside the buttons does nothing", "", true, "m 100 100 click",
       "looks 11, hover -1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { }"},
      {"a click beside the buttons writes -1 and where it was", "#BOP=5\r\n", true, "m 100 100 click",
       "looks 11, hover -1, last -1, choice -1, at 100 100, on { }, sounds { 5 }"},
      {"a click beside them that does not report", "#BOP=5\r\n#BDR=-1\r\n", true, "m 100 100 click",
       "looks 11, hover -1, last 77, choice 77, at -5 -5, on { }, sounds { 5 }"},
      {"a decided button writes no position", "#BOP=5\r\n", true, "m 10 10 click",
       "looks 13, hover 1, waiting, last 1, choice 1, at -5 -5, on { }, sounds { 0 1 }"},
      {"a button that does not report", "#BDR=1\r\n", true, "m 10 10 click",
       "looks 13, hover 1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { 0 1 }"},
      {"cancel in the frame of a decision", "#BCP=4\r\n", true, "m 10 10 click space",
       "looks 11, hover -1, last -2, choice -2, at 10 10, on { }, sounds { 0 1 4 }"},
      {"without the choice report a button", "", false, "m 10 10 click",
       "looks 13, hover 1, waiting, last 1, choice 77, at -5 -5, on { }, sounds { 0 1 }"},
      {"without the choice report a click beside", "#BOP=5\r\n", false, "m 100 100 click",
       "looks 11, hover -1, last -1, choice 77, at 100 100, on { }, sounds { 5 }"},
      {"without the choice report cancel", "#BCP=4\r\n", false, "m 100 100 space",
       "looks 11, hover -1, last -2, choice 77, at 100 100, on { }, sounds { 4 }"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    system_.last_chosen_button = system_.choice_value = 77;
    system_.decision_x = system_.decision_y = -5;
    HCellControl& c = Load(button + k.keys);
    c.SetChoiceReport(k.choiceReport);
    In().MouseMove(0, 60);
    c.BeginButtonWait();
    Frame(k.input);
    EXPECT_EQ(State(), k.state);
  }
}

TEST_F(Buttons, TheWaitStartsFromTheInputOfItsStart) {
  HCellControl& c = Load(kPushButtons);
  // The engine's poll sees the click that made the script wait; the wait
  // polls again, so that click cannot decide, and the focus comes from
  // where the pointer is, though it did not move.
  In().MouseMove(110, 60);
  In().MouseDown(0);
  In().MouseUp(0);
  input_.Poll();
  ASSERT_TRUE(input_.IsDecidePushed());
  layer_->StartInput();
  layer_->Update();
  EXPECT_EQ(State(), "looks 12 21, hover 1, waiting, last 77, choice 77, at -5 -5, on { }, sounds { 0 }");

  // Holds nest over the wait; more releases than holds keep the last flag.
  layer_->HoldInput();
  EXPECT_FALSE(layer_->IsBusy());
  EXPECT_EQ(c.HoverButton(), -1);
  Frame("m 110 160 click");
  EXPECT_EQ(State(), "looks 12 21, hover -1, last 77, choice 77, at -5 -5, on { }, sounds { }");
  layer_->ReleaseInput();
  layer_->ReleaseInput();
  EXPECT_TRUE(layer_->IsBusy());
  c.EndButtonWait();
  c.PopButtonInput();
  EXPECT_FALSE(layer_->IsBusy());
  EXPECT_TRUE(c.BeginButtonWait());
  EXPECT_TRUE(layer_->IsBusy());

  // A control without buttons does not wait.
  HCellControl empty;
  empty.AddCells(1, 0);
  EXPECT_FALSE(empty.BeginButtonWait());
  EXPECT_FALSE(empty.IsButtonWaiting());
}

TEST_F(Buttons, TheLayerForwardsToItsButtonFile) {
  Put("b.hbt", kPushButtons + "#BMS=3\r\n");
  HLayer layer;
  EXPECT_EQ(layer.SetButtonOn(3, true), 2) << "no button file";
  layer.LoadLayerFile("b.hbt");
  EXPECT_EQ(layer.NextKind(), kKindHbt);
  // The set not yet shown takes the changes.
  EXPECT_EQ(layer.SetButtonOn(3, true), 0);
  layer.SetButtonEnabled(1, false);
  layer.SetButtonVisible(2, false);
  layer.SetButtonDecidable(3, true);
  layer.SetButtonReport(1, false);
  layer.SetButtonReport(-1, true);
  EXPECT_FALSE(layer.StartInput()) << "input goes to the shown set";
  layer.ShowNext();
  EXPECT_EQ(layer.ShownKind(), kKindHbt);
  EXPECT_EQ(Describe(layer.ShownControl()),
            "1 push decides at 100,50 looks 10,11,12,13,14,15,16 sounds 0,1,2,3 disabled silent box 80x40 | "
            "2 push decides at 100,150 looks 20,21,22,23,24,25,26 sounds 0,1,2,3 hidden box 80x40 | "
            "3 toggle decides on");
  EXPECT_EQ(Describe(layer.ShownControl().ButtonSettings()), "start, outside silent");
  EXPECT_TRUE(layer.StartInput());
  EXPECT_TRUE(layer.IsBusy());
}

}  // namespace
}  // namespace hestrel
