// The message window's loading, display states, token steps, waits,
// scrolling, choices and the rewinds through the message history.
#include "text/htx_file.h"

#include <algorithm>

#include "core/game_system.h"
#include "core/input_state.h"
#include "core/voice_player.h"
#include "layers/cell_control.h"
#include "layers/cell_definitions.h"
#include "layers/hbt_file.h"
#include "layers/layer_manager.h"
#include "platform/app/errlog.h"
#include "script/interpreter.h"
#include "script/text_utils.h"
#include "text/format_glyph.h"
#include "text/msg_history.h"

namespace hestrel {

namespace {

// The roles that are buttons, and among them the choice buttons.
constexpr int32_t kFirstButton = 10;
// Roles 10 to 99 are control buttons, 100 to 199 choice buttons, and from 200 on places for static
// texts: role 203 is the place of text 3.
constexpr int32_t kFirstChoice = 100;
constexpr int32_t kFirstPlace = 200;
// Control buttons that are toggles, and the menu items that the window's
// control buttons call without the shared menu handlers.
constexpr int32_t kWindowButton = 22, kFullScreenButton = 23, kSkipReadButton = 33;
constexpr int32_t kQuitButton = 13, kRewindButton = 35, kMessageSkipButton = 36;

HVar* ScriptVariables() { return g_script ? &g_script->Variables() : nullptr; }

bool Decided() { return g_input && g_input->IsDecidePushed(); }
bool Cancelled() { return g_input && g_input->IsCancelPushed(); }
bool CtrlHeld() { return g_input && g_input->IsCtrlDown(); }
bool Browsing() { return g_msg_history && g_msg_history->IsBrowsing(); }

// Milliseconds per frame, at least 1 because the callers divide by it.
int32_t FramePeriod() {
  return g_system ? static_cast<int32_t>(std::max<uint32_t>(g_system->frame_rate.GetPeriod(), 1)) : 16;
}

// The smallest key that nothing in use holds, neither a cell or slot (by
// used) nor another line of the window: two lines never share a key, so
// that moving one line's letters never moves another's.
template <class Used>
int32_t FreeKey(const std::vector<int32_t>& lineKeys, Used used) {
  for (int32_t key = 0;; ++key) {
    if (std::find(lineKeys.begin(), lineKeys.end(), key) == lineKeys.end() && !used(key)) return key;
  }
}

}  // namespace

HHtxFile::HHtxFile(HCellControl& control) : HLayerObject(control) {}

HHtxFile::~HHtxFile() = default;

// ---- Loading ----

void HHtxFile::Load(const std::string& path) {
  if (GetLowerExtension(path) != "htx") {
    platform::ErrorLog::Out("HHtxFile::Load()");
    return;
  }
  script_.Load(path);
  ReadDefinitions();
}

// The index of a role in roles_ is also the index of its cell, so the cells must exist before the
// roles are applied. When the file defines no cells, one per role is added, up to the control's
// maximum.
void HHtxFile::ReadDefinitions() {
  ReadCellDefinitions(script_, control_, 0);
  int32_t textIndex = -1, iconIndex = -1;
  ReadTfc(script_, roles_, textIndex, iconIndex, true);
  if (control_.CellCount() == 0 && !roles_.empty()) {
    control_.AddCells(static_cast<int32_t>(std::min<size_t>(roles_.size(), HCellControl::kMaxCount)), 0);
  }
  // Handles are kept instead of indexes, because DrawLetter inserts cells in front of the text
  // cell and so shifts the indexes behind them.
  text_cell_ = control_.GetCellHandle(textIndex);
  icon_.cell = control_.GetCellHandle(iconIndex);
  ReadWindowKeys(script_, control_, text_, area_, icon_);

  // One record per button role, read like a button file's.
  HButtonSettings settings;
  std::vector<HButtonRecord> records;
  for (const int32_t role : roles_) {
    if (role < kFirstButton || role >= kFirstPlace) continue;
    HButtonRecord& r = records.emplace_back();
    r.Reset();
    r.number = role;
    const bool toggle = role == kWindowButton || role == kFullScreenButton || role == kSkipReadButton;
    r.kind = toggle ? HButtonRecord::kToggle : HButtonRecord::kPush;
  }
  HHbtFile::ReadButtonKeys(script_, records, settings);
  // A cancel or a click beside the buttons ends a wait without a value.
  settings.cancel_enabled = settings.outside_enabled = true;
  settings.cancel_report = settings.outside_report = false;
  control_.SetButtonSettings(settings);
  control_.LoadSoundEffects();
  // Control buttons go onto their cells now; choice buttons wait as
  // templates for the choices that install copies of them.
  for (size_t i = 0; i < roles_.size(); ++i) {
    const int32_t role = roles_[i];
    const int32_t found = FindButtonRecord(records, role);
    if (role < kFirstButton || role >= kFirstPlace || found < 0) continue;
    const HButtonRecord& record = records[static_cast<size_t>(found)];
    const int32_t cell = static_cast<int32_t>(i);
    if (role < kFirstChoice) {
      control_.SetButton(cell, &record);
    } else {
      // The template starts as not installed; _under_NextLetterDraw puts a copy of it on the cell
      // when a choice is shown.
      choices_.push_back({record, control_.GetCellHandle(cell), false});
    }
  }
  RefreshToggleButtons();

  static_texts_.Bind(&control_);
  static_texts_.ReadKeys(script_);
  for (size_t i = 0; i < roles_.size(); ++i) {
    if (roles_[i] >= kFirstPlace) {
      static_texts_.SetPlace(roles_[i] - kFirstPlace, control_.GetCellHandle(static_cast<int32_t>(i)));
    }
  }
  static_texts_.UpdateAll(ScriptVariables());
  control_.FocusDefaultButton();
}

// ---- The display ----

void HHtxFile::SetText(const std::string& line, HVar& variables, bool alreadyRead) {
  text_.SetText(line, &variables, alreadyRead);
}

// Gives 1 and leaves the script running when there is no text, otherwise 0. The hold taken here is
// given back by EndOfText, so every way a display can finish has to go through that method.
int32_t HHtxFile::StartDisplay() {
  if (text_.IsEmpty()) return 1;
  if (g_system) g_system->HoldScript();
  state_ = kRunning;
  choice_top_ = choice_height_ = 0;
  hold_ = false;
  RefreshToggleButtons();
  return 0;
}

// One call makes one step whatever the frame count is; the elapsed time comes from the frame rate
// counter in FrameStep.
void HHtxFile::Update(int32_t frames) {
  if (hold_ || frames < 0) return;
  FrameStep();
}

// Besides putting the button input aside, this stops Update, so letters, timers and scrolling
// stand still until ReleaseInput.
void HHtxFile::HoldInput() {
  control_.PushButtonInput();
  hold_ = true;
}

void HHtxFile::ReleaseInput() {
  control_.PopButtonInput();
  hold_ = false;
}

int32_t HHtxFile::TextCellIndex() const { return text_cell_ ? control_.FindCellByHandle(text_cell_) : -1; }

int32_t HHtxFile::IconCellIndex() const { return icon_.cell ? control_.FindCellByHandle(icon_.cell) : -1; }

int32_t HHtxFile::LineCellKey(int32_t n) const {
  return n >= 0 && n < static_cast<int32_t>(line_cell_keys_.size()) ? line_cell_keys_[static_cast<size_t>(n)] : -1;
}

int32_t HHtxFile::PlayerSpeed() {
  if (!g_system) return HGameSystem::kLetterSpeeds[2];
  const int32_t i = std::clamp(g_system->letter_speed_index, 0, HGameSystem::kLetterSpeedCount - 1);
  return HGameSystem::kLetterSpeeds[static_cast<size_t>(i)];
}

// Runs the step of the current state once, then sees to the button wait. A timed wait counts down
// in milliseconds and goes on to return_state_, which whoever started the wait must have set.
void HHtxFile::FrameStep() {
  switch (state_) {
    case kIdle: return;
    case kRunning: RunningStep(); break;
    case kTimedWait:
      timer_ -= g_system ? static_cast<int32_t>(g_system->frame_rate.GetLastFrameDuration()) : FramePeriod();
      // A click during the pause between letters is noted here, or it would be lost; it does not
      // shorten the pause but takes effect at the next running step.
      CheckClickSkip();
      if (timer_ <= 0) {
        state_ = return_state_;
        return_state_ = kIdle;
      }
      break;
    case kClickWait:
    case kPageWait: WaitStep(); break;
    case kScrolling: ScrollStep(); break;
    case kChoiceWait: ChoiceStep(); break;
    default: break;
  }
  // Control and choice buttons take clicks in every state: the wait for
  // them starts again once a decision has ended it.
  if (!control_.IsButtonWaiting()) RefreshToggleButtons();
  // This comes after the state's step, which has had its chance to read the chosen number. A
  // control button pressed while letters are still running is therefore dropped and does not act
  // at a later wait.
  if (state_ != kIdle && !control_.IsButtonWaiting()) {
    if (g_system) g_system->last_chosen_button = -1;
    control_.BeginButtonWait();
  }
}

// Shows the letters due in this frame. The speed is the time per letter in milliseconds: a
// negative one stands for the player's setting, and 0 shows the text without pauses, as is done
// for choices.
void HHtxFile::RunningStep() {
  // A replay shows every message up to its wait at once.
  if (Browsing()) {
    StepsUntilStop();
    return;
  }
  int32_t speed = text_.CurrentToken().char_format.speed;
  if (speed < 0) speed = PlayerSpeed();
  if (text_.PeekToken().paragraph_format.selection) speed = 0;
  // Kept before any skipping is considered, since LineEnd works out its reading pause from the
  // text's own speed.
  letter_speed_ = speed;
  CheckClickSkip();
  CheckReadSkip();
  const bool skipping = g_system && (g_system->skipping_now || g_system->fast_forward);
  if (speed <= 0 || CtrlHeld() || click_skip_ > 0 || skipping) {
    StepsUntilStop();
    return;
  }
  const int32_t p = FramePeriod();
  if (speed <= p) {
    // With a period of 16 and a speed of 5, three tokens are handled in this frame; a token that
    // stops ends the loop early.
    for (int32_t n = p / speed; n > 0; --n) {
      if (TokenStep()) break;
    }
    return;
  }
  // The pause is counted in frame periods but waited in milliseconds, so
  // slow speeds show a letter every few frames, not every speed / p.
  TokenStep();
  // With a speed of 50 and a period of 16, t is 2; the next frame uses it up and the one after
  // draws, so a letter appears every second frame. The state is tested because the token may have
  // begun a wait of its own, whose timer must stay.
  const int32_t t = speed / p - 1;
  if (state_ == kRunning && t > 0) {
    timer_ = t;
    return_state_ = kRunning;
    state_ = kTimedWait;
  }
}

// Handles a click or page wait in a fixed order: control button, rewind, cancel, and only then
// leaving the wait. CheckReadSkip comes first because CanLeaveWait reads the skipping_now it sets.
void HHtxFile::WaitStep() {
  CheckReadSkip();
  if (g_system && !control_.IsButtonWaiting() && g_system->last_chosen_button >= kFirstButton) {
    ControlButton(g_system->last_chosen_button);
  }
  if (g_system && g_system->rewind_request) {
    Rewind();
    return;
  }
  if (Cancelled()) {
    if (Browsing()) {
      BackToLatest();
    } else if (g_layers) {
      g_layers->HideLayersUntilClick();
    }
    return;
  }
  if (!CanLeaveWait()) return;
  // Remembered here because the next line overwrites the state, and only a page wait clears the
  // window and may stop the voice.
  const bool page = state_ == kPageWait;
  state_ = return_state_;
  // A click skip lasts up to one wait, so the text after it runs at its normal speed again.
  click_skip_ = 0;
  HideIcon();
  if (page) {
    if (voice_stop_mode_ == 1 && g_voice) g_voice->Stop();
    ClearWindow();
  }
}

void HHtxFile::Rewind() {
  // With nothing to go back to the request is only dropped.
  if (text_.HistoryBack()) {
    state_ = kRunning;
    click_skip_ = 0;
    ClearWindow();
    HideIcon();
    // The page starts as after a page clear, at the places it had.
    page_cleared_ = true;
  }
  if (g_system) g_system->rewind_request = false;
}

void HHtxFile::BackToLatest() {
  text_.HistoryToLatest();
  state_ = kRunning;
  click_skip_ = 0;
  ClearWindow();
  HideIcon();
  page_cleared_ = true;
}

// Scrolls until the next line fits. The speed is in milliseconds per pixel and o is the overflow
// left: with a height of 100, a next line of 30 and an offset of 90, o is 20. At speed 4 and a
// period of 16 this moves 4 pixels a frame and ends after five frames with the offset at 70.
void HHtxFile::ScrollStep() {
  const int32_t p = FramePeriod();
  const int32_t v = text_.CurrentToken().paragraph_format.scroll_speed;
  const int32_t next = text_.PeekToken().line_height;
  const int32_t o = scroll_offset_ + next - area_.height;
  // A speed of 0 or less scrolls the whole overflow at once.
  int32_t d = 1;
  if (v <= 0) {
    d = o;
  } else if (v <= p) {
    // The limit of o keeps the last step from scrolling past the point where the line fits.
    d = std::min(p / v, o);
  }
  for (int32_t n = 0; n <= line_index_; ++n) {
    const int32_t key = LineCellKey(n);
    if (key >= 0) control_.MoveCellGroup(key, 0, -d);
  }
  scroll_offset_ -= d;
  // The choice rectangles and the top of an unfinished choice move with the letters, so that the
  // buttons made later lie on their text.
  for (Rect& r : choice_rects_) r.y -= d;
  if (choice_height_ > 0) choice_top_ -= d;
  if (v > p) {
    // Slow scrolling moves one pixel and then pauses, counted like the pause between letters in
    // RunningStep.
    const int32_t t = v / p - 1;
    if (t > 0) {
      timer_ = t;
      return_state_ = kScrolling;
      state_ = kTimedWait;
    }
  }
  // The last pixel ends the scroll without its pause.
  if (next + scroll_offset_ <= area_.height) state_ = kRunning;
}

void HHtxFile::ChoiceStep() {
  if (Cancelled()) {
    if (g_layers) g_layers->HideLayersUntilClick();
    return;
  }
  // Numbers below 100 belong to control buttons and do not answer a choice; FrameStep then starts
  // the button wait anew.
  if (!g_system || control_.IsButtonWaiting() || g_system->last_chosen_button < kFirstChoice) return;
  state_ = return_state_;
  if (g_msg_history) g_msg_history->Clear();
  click_skip_ = 0;
  ClearWindow();
  RemoveChoiceButtons();
}

// Only the installed copies leave their cells; the templates stay in choices_ for the next choice.
void HHtxFile::RemoveChoiceButtons() {
  for (ChoiceTemplate& t : choices_) {
    if (!t.installed) continue;
    control_.SetButton(control_.FindCellByHandle(t.cell), nullptr);
    t.installed = false;
  }
  choice_rects_.clear();
  choice_count_ = 0;
}

// ---- Token steps ----

void HHtxFile::StepsUntilStop() {
  while (!TokenStep()) {
  }
}

// Takes the next token and carries it out. True ends the step loop for this frame, which every
// command and line end does; a letter gives false, so StepsUntilStop can draw many letters in one
// frame.
bool HHtxFile::TokenStep() {
  if (text_.CurrentToken().kind == HTextToken::kEnd) {
    EndOfText();
    return true;
  }
  text_.Next(true);
  // A copy, because DrawLetter changes the letter's format and EndOfText clears the token list.
  HTextToken token = text_.CurrentToken();
  bool stop = true;
  bool keepCleared = false;
  switch (token.kind) {
    case HTextToken::kCommand:
      // Set for every command, so that any wait begun below goes back to running text.
      return_state_ = kRunning;
      switch (token.tag_id) {
        case kTagClr:
          ClearWindow();
          page_cleared_ = keepCleared = true;
          break;
        case kTagN:
          state_ = kPageWait;
          ShowIcon(true);
          // Set although the window is cleared only when the wait is left: the line end that
          // follows N must not add an empty line to the new page.
          page_cleared_ = keepCleared = true;
          voice_stop_mode_ = token.paragraph_format.voice_stop_mode;
          break;
        case kTagC:
          state_ = kClickWait;
          ShowIcon(false);
          voice_stop_mode_ = token.paragraph_format.voice_stop_mode;
          break;
        case kTagWait:
          // The script's 64-bit value is brought into the timer's range; a value of 0 or less ends
          // the wait at the next frame.
          timer_ = static_cast<int32_t>(std::clamp<int64_t>(token.value1, INT32_MIN, INT32_MAX));
          state_ = kTimedWait;
          break;
        case kTagScrEffect:
          if (g_layers) {
            g_layers->SetFlashEffect(static_cast<int32_t>(token.value1), static_cast<int32_t>(token.value2));
            g_layers->StartFlash();
          }
          break;
        case kTagVoice:
          if (g_voice) {
            g_voice->Open(token.string_value);
            g_voice->Play(false);
          }
          break;
        case kTagVoiceOff:
          if (g_voice) g_voice->Stop();
          break;
        default: break;
      }
      break;
    case HTextToken::kGlyph:
      DrawLetter(token);
      stop = false;
      break;
    case HTextToken::kLineEnd:
    case HTextToken::kBlockEnd:
      stop = LineEnd(token, keepCleared);
      break;
    case HTextToken::kEnd:
      if (Browsing()) {
        // The replay goes on with the next recorded display.
        text_.ReloadFromHistory();
        stop = false;
      } else {
        EndOfText();
      }
      break;
    default:
      // A token list with nothing left in it: the display is over.
      EndOfText();
      break;
  }
  // The mark lasts for one token only. After a page clear the first line end is swallowed, but a
  // second one in a row does add an empty line.
  if (!keepCleared) page_cleared_ = false;
  return stop;
}

// Gives line n its cell and slot keys when its first letter is drawn. The keys stay with the line
// number across pages. If cells already hold keys 0 and 1, the first line takes 2 and the second
// 3, even when no cell carries 2 yet.
void HHtxFile::TakeLineKeys(int32_t n) {
  const size_t i = static_cast<size_t>(n);
  if (line_cell_keys_.size() <= i) {
    line_cell_keys_.resize(i + 1, -1);
    line_cg_keys_.resize(i + 1, -1);
  }
  if (line_cell_keys_[i] < 0) {
    line_cell_keys_[i] = FreeKey(line_cell_keys_, [this](int32_t key) {
      for (int32_t c = 0; c < control_.CellCount(); ++c) {
        if (control_.CellState(c)->group_key == key) return true;
      }
      return false;
    });
  }
  if (line_cg_keys_[i] < 0) {
    line_cg_keys_[i] = FreeKey(line_cg_keys_, [this](int32_t key) {
      for (int32_t s = 0; s < control_.SlotCount(); ++s) {
        if (control_.Slot(s)->group_key == key) return true;
      }
      return false;
    });
  }
}

void HHtxFile::DrawLetter(HTextToken& token) {
  // Counted even when no letter can be drawn, since the reading pause before a scroll depends on
  // it.
  ++letter_count_;
  // Replayed text looks different.
  if (Browsing()) {
    token.char_format.colour = token.char_format.gradation_colour = area_.history_colour;
    token.char_format.fade_in = 0;
  }
  // Without a text cell there is no place for letters; the text still runs.
  const int32_t at = TextCellIndex();
  if (at < 0) return;
  TakeLineKeys(line_index_);
  const size_t line = static_cast<size_t>(line_index_);
  const int32_t slot = control_.AddCgSlots(1, line_cg_keys_[line]);
  if (slot < 0) return;
  // The new cell takes the text cell's index and the text cell moves up by one, so letters gather
  // in front of it in reading order. Any other result means that no cell was inserted.
  if (control_.DrawInsert(at, 1, line_cell_keys_[line]) != at + 1) return;
  const int32_t cell = at;
  control_.SetCgFromGlyph(slot, HFormatGlyph(token.char_format));
  control_.SetCell(cell, slot, area_.x + token.char_format.glyph_x,
                   area_.y + scroll_offset_ + token.char_format.glyph_y);
  // Given as left, top, right and bottom edges, so that letters scrolling over the edge of the
  // text area are cut off there.
  const platform::Rect clip{area_.x, area_.y, area_.x + area_.width, area_.y + area_.height};
  control_.SetCellClip(cell, &clip);
}

// Closes the current line and decides how the next one finds room. In each case it gives true, so
// a step loop ends at a line end.
bool HHtxFile::LineEnd(const HTextToken& token, bool& pageCleared) {
  // A line end right after a page clear adds no empty line.
  if (page_cleared_) return true;
  // Must come before the offset moves on, because the top of a choice is taken from the line that
  // is just ending.
  if (_under_NextLetterDraw(token.kind == HTextToken::kBlockEnd)) return true;
  // The offset is the top of the next line within the area: after two lines of height 24 with a
  // feed of 6 it is 60.
  scroll_offset_ += token.line_height + token.line_feed;
  ++line_index_;
  const HTextToken& next = text_.PeekToken();
  if (next.kind == HTextToken::kEnd) {
    if (!Browsing()) {
      EndOfText();
      return true;
    }
    // A replayed display ends as the live one did, with its page cleared,
    // and the replay goes on into the next recorded display.
    ClearWindow();
    return true;
  }
  if (next.line_height + scroll_offset_ > area_.height) {
    switch (next.paragraph_format.line_over_mode) {
      case 0:
        // The wait goes back to the text, as the waits of C and N do.
        return_state_ = kRunning;
        state_ = kPageWait;
        ShowIcon(true);
        page_cleared_ = pageCleared = true;
        break;
      case 1:
        if (letter_speed_ >= 50) {
          state_ = kScrolling;
        } else {
          // Leaves time to read before scrolling, topping up the drawing time to about 50
          // milliseconds per letter. At speed 20, 40 letters since the last scroll give 40 * 30 =
          // 1200, while 10 letters give 300, which is raised to 500.
          const int64_t pause = int64_t{letter_count_ - letter_count_at_scroll_} * (50 - letter_speed_);
          timer_ = static_cast<int32_t>(std::clamp<int64_t>(pause, 500, INT32_MAX));
          return_state_ = kScrolling;
          state_ = kTimedWait;
        }
        letter_count_at_scroll_ = letter_count_;
        break;
      default: break;
    }
  }
  return true;
}

// Gathers the lines of choice text into one rectangle per block and, after the last block, turns
// them into buttons. True means that the choice wait has begun; false lets LineEnd go on as for
// ordinary text.
bool HHtxFile::_under_NextLetterDraw(bool blockEnd) {
  const HTextToken& current = text_.CurrentToken();
  if (!current.paragraph_format.selection) return false;
  if (choice_height_ <= 0) {
    choice_top_ = area_.y + scroll_offset_;
    choice_height_ = current.line_height;
  } else {
    choice_height_ += current.line_height + current.line_feed;
  }
  if (blockEnd) {
    choice_rects_.push_back({area_.x, choice_top_, area_.width, choice_height_});
    choice_count_ = static_cast<int32_t>(choice_rects_.size());
    choice_height_ = 0;
  }
  // More choice text follows, so the buttons wait until every rectangle is known.
  if (text_.PeekToken().paragraph_format.selection) return false;
  // The choices become buttons: copies of the templates on their cells.
  int32_t installed = 0;
  for (int32_t i = 0; i < choice_count_; ++i) {
    const auto t = std::find_if(choices_.begin(), choices_.end(),
                                [i](const ChoiceTemplate& c) { return c.record.number == kFirstChoice + i; });
    // The choice at index i needs a template numbered 100 + i. One without a template is logged
    // and gets no button, while the others still work.
    if (t == choices_.end()) {
      platform::ErrorLog::Out("HHtxFile::_under_NextLetterDraw()");
      continue;
    }
    const Rect& r = choice_rects_[static_cast<size_t>(i)];
    HButtonRecord copy = t->record;
    copy.x = r.x;
    copy.y = r.y;
    copy.hit_width = r.width;
    copy.hit_height = r.height;
    copy.hit_kind = HButtonRecord::kHitBox;
    copy.on = false;
    // These are forced on whatever the definition says, since a choice that could not be picked or
    // reported would never end the wait.
    copy.enabled = copy.visible = copy.decidable = copy.report = true;
    const int32_t cell = control_.FindCellByHandle(t->cell);
    control_.SetButton(cell, &copy);
    // Asked back from the control, so a copy that did not reach a cell is not counted as something
    // to choose.
    t->installed = control_.CellButton(cell) != nullptr;
    installed += t->installed;
  }
  // Nothing to choose from: no wait, and the line end goes on.
  if (installed == 0) {
    choice_rects_.clear();
    choice_count_ = 0;
    return false;
  }
  // An older button number must not be taken for the answer.
  if (g_system) g_system->last_chosen_button = -1;
  return_state_ = kRunning;
  state_ = kChoiceWait;
  return true;
}

// ---- The icon, the page and the end ----

void HHtxFile::ShowIcon(bool pageWait) {
  const int32_t n = pageWait ? icon_.n_animation : icon_.c_animation;
  const int32_t cell = IconCellIndex();
  if (n < 0 || cell < 0) return;
  control_.SetAnimation(cell, n);
  int32_t x = icon_.x, y = icon_.y;
  if (icon_.mode != 1) {
    const HTextToken& t = text_.CurrentToken();
    x = area_.x + t.char_format.glyph_x;
    y = area_.y + scroll_offset_ + t.char_format.glyph_y;
    if (t.line_head == 1) y += t.line_height + t.line_feed;
  }
  control_.SetAnimationOffset(cell, x, y);
  control_.PlayAnimation(cell);
}

void HHtxFile::HideIcon() {
  const int32_t cell = IconCellIndex();
  if (cell >= 0) control_.SetAnimation(cell, -1);
}

// Removes the letters and their pictures line by line and starts counting from the top again. The
// key list can be shorter than the line count, because a line without letters takes no keys, hence
// the second limit.
void HHtxFile::ClearWindow() {
  for (int32_t n = 0; n <= line_index_ && n < static_cast<int32_t>(line_cell_keys_.size()); ++n) {
    const size_t i = static_cast<size_t>(n);
    if (line_cell_keys_[i] >= 0) control_.RemoveCellGroup(line_cell_keys_[i]);
    if (line_cg_keys_[i] >= 0) control_.RemoveCgGroup(line_cg_keys_[i]);
  }
  scroll_offset_ = line_index_ = letter_count_ = letter_count_at_scroll_ = 0;
}

// Ends the display and lets the script go on. The state becomes idle first, so FrameStep does not
// begin another button wait after the one ended here.
void HHtxFile::EndOfText() {
  state_ = kIdle;
  ClearWindow();
  text_.ClearTokens();
  if (g_system) g_system->ReleaseScript();
  control_.EndButtonWait();
}

// ---- Input ----

void HHtxFile::CheckClickSkip() {
  const int32_t mode = text_.CurrentToken().paragraph_format.click_skip_mode;
  if (click_skip_ == 0 && mode > 0 && Decided()) click_skip_ = mode;
}

// Works out skipping_now afresh at each call, so it is true only while the current text is marked
// as read and the player's skip setting is on. A decide press switches that setting off.
void HHtxFile::CheckReadSkip() {
  if (!g_system) return;
  g_system->skipping_now = false;
  if (text_.CurrentToken().paragraph_format.already_read != 1 || !g_system->skip_read_text) return;
  if (Decided()) {
    g_system->skip_read_text = false;
  } else {
    g_system->skipping_now = true;
  }
}

bool HHtxFile::CanLeaveWait() const {
  if (Decided() || CtrlHeld() || click_skip_ == 2) return true;
  return g_system && (g_system->skipping_now || g_system->fast_forward || g_system->message_skip_request);
}

// The window and full-screen buttons mirror one flag, so exactly one of them is set on.
void HHtxFile::RefreshToggleButtons() {
  if (!g_system) return;
  control_.SetButtonOn(kSkipReadButton, g_system->skip_read_text);
  control_.SetButtonOn(kWindowButton, !g_system->full_screen_shown);
  control_.SetButtonOn(kFullScreenButton, g_system->full_screen_shown);
}

void HHtxFile::ControlButton(int32_t number) {
  if (!g_system) return;
  switch (number) {
    case kQuitButton: g_system->RequestQuit(); break;
    case kRewindButton: g_system->RequestRewind(); break;
    case kMessageSkipButton: g_system->RequestMessageSkip(); break;
    // Numbers without a case of their own go to the shared menu handlers.
    default: g_system->RunMenuFunction(number); break;
  }
}

}  // namespace hestrel
