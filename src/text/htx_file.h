// The message window: the layer object of a message-window definition
// (.htx). The script's text lines come in one block at a time; once the text
// is complete the layer starts the display, which holds the script. Every
// frame then shows letters at the letter speed, each glyph a cell of its own
// inserted at the text cell's place in the draw order, clipped to the text
// area. The window waits for a click at C and N tags and at a full page (or
// scrolls), runs the WAIT, screen-effect and voice commands, turns selection
// lines into choice buttons, records what it shows in the message history
// and replays it on a rewind, and passes text quickly for Ctrl, fast-forward,
// message skip and read text. At the end of the text its letters go and the
// script goes on.
//
// The window's control buttons ("#TFC" values 10 to 99) act through the
// engine's menu handlers. Choice buttons (100 to 199) are kept as templates
// and installed as copies for each choice, so one window can ask any number
// of questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layers/button_record.h"
#include "layers/layer_object.h"
#include "script/script_file.h"
#include "text/static_text.h"
#include "text/text_control.h"

namespace hestrel {

class HHtxFile : public HLayerObject {
 public:
  enum DisplayState : int32_t {
    kIdle = -1,
    kRunning = 0,
    kTimedWait = 1,
    kClickWait = 2,
    kPageWait = 3,
    kScrolling = 4,
    kChoiceWait = 5,
  };

  // The window's text area (relative to its origin) and the colour of
  // replayed text (0x00BBGGRR).
  struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t history_colour = 0x00ADDEFF;
  };
  // The click-wait icon: at a fixed place (mode 1, relative to the origin)
  // or after the last letter (mode 0); its cell by handle (0: none) and the
  // animations it plays at C and N waits.
  struct Icon {
    int32_t mode = 0;
    int32_t x = 0, y = 0;
    int32_t cell = 0;
    int32_t c_animation = 0, n_animation = 1;
  };
  struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };

  explicit HHtxFile(HCellControl& control);
  ~HHtxFile() override;

  HScriptFile& Script() override { return script_; }

  // A file whose lower-case extension is not "htx" is refused with a log
  // line and leaves the window empty.
  void Load(const std::string& path);
  // The loaded definition file into the window and its control: the part
  // of Load after the file is read.
  void ReadDefinitions();
  // One more block of the text to show.
  void SetText(const std::string& line, HVar& variables, bool alreadyRead) override;
  // 1 when there is nothing to show; else the display starts, holding the
  // script, and 0.
  int32_t StartDisplay();
  // One frame: nothing while held or for a negative count.
  void Update(int32_t frames);
  void HoldInput();
  void ReleaseInput();
  bool IsDisplaying() const { return state_ >= 0; }

  // The cell roles of "#TFC", one value per cell: 1 the text cell, 2 the
  // icon cell, 10 to 199 buttons, 200 and up static-text places. A positive
  // value given twice ends the reading with a log line; without a text cell
  // a message window (report set) logs that too.
  static void ReadTfc(HScriptFile& file, std::vector<int32_t>& roles, int32_t& textCell, int32_t& iconCell,
                      bool report);
  // "#TXA", "#TPS", "$TDF", "#TBP", "#TIF", "#TIP" and "$THC", in that
  // order. A numeric record cut short ends the reading of every later key.
  static void ReadWindowKeys(HScriptFile& file, HCellControl& control, HTextControl& text, Area& area,
                             Icon& icon);

  // ---- For tests and owners that look inside ----

  int32_t State() const { return state_; }
  int32_t ReturnState() const { return return_state_; }
  int32_t ClickSkip() const { return click_skip_; }
  int32_t ScrollOffset() const { return scroll_offset_; }
  int32_t LineIndex() const { return line_index_; }
  int32_t LetterCount() const { return letter_count_; }
  int32_t Timer() const { return timer_; }
  int32_t VoiceStopMode() const { return voice_stop_mode_; }
  bool PageCleared() const { return page_cleared_; }
  const std::vector<Rect>& ChoiceRects() const { return choice_rects_; }
  int32_t ChoiceCount() const { return choice_count_; }
  const std::vector<int32_t>& Roles() const { return roles_; }
  const Area& TextArea() const { return area_; }
  const Icon& IconRecord() const { return icon_; }
  const HTextControl& Text() const { return text_; }
  const HStaticTextList& StaticTexts() const { return static_texts_; }
  // The cell index of the text cell and of the icon cell; -1 without one.
  int32_t TextCellIndex() const;
  int32_t IconCellIndex() const;
  // The cell group key of the letters of line n; -1 before it has any.
  int32_t LineCellKey(int32_t n) const;

 private:
  // A choice button's record as read at load, and the cell ("#TFC") that
  // shows its copies.
  struct ChoiceTemplate {
    HButtonRecord record;
    int32_t cell = 0;       // handle
    bool installed = false;  // a copy is on the cell now
  };

  void FrameStep();
  void RunningStep();
  void WaitStep();
  void ScrollStep();
  void ChoiceStep();
  // True for "stop", false for "go on".
  bool TokenStep();
  // Token steps until one stops.
  void StepsUntilStop();
  // A glyph token becomes a letter cell.
  void DrawLetter(HTextToken& token);
  // A line end or block end; true for "stop". pageCleared is set when a
  // full page made the window wait.
  bool LineEnd(const HTextToken& token, bool& pageCleared);
  // The selection lines: collects the current line into the choice being
  // made; at the last selection block the choices become buttons and the
  // window waits (true).
  bool _under_NextLetterDraw(bool blockEnd);
  void ShowIcon(bool pageWait);
  void HideIcon();
  void ClearWindow();
  void EndOfText();
  void CheckClickSkip();
  void CheckReadSkip();
  bool CanLeaveWait() const;
  void RefreshToggleButtons();
  void ControlButton(int32_t number);
  // The rewind during a wait, and the return to the live message.
  void Rewind();
  void BackToLatest();
  // Takes the copies of the choice buttons off their cells.
  void RemoveChoiceButtons();
  // The cell and image-slot keys of line n, taken when it has none yet.
  void TakeLineKeys(int32_t n);
  // The letter speed of the player's setting.
  static int32_t PlayerSpeed();

  bool hold_ = false;
  HStaticTextList static_texts_;
  HTextControl text_;
  Icon icon_;
  std::vector<int32_t> line_cg_keys_;
  std::vector<int32_t> line_cell_keys_;
  int32_t text_cell_ = 0;  // handle; 0 none
  int32_t line_index_ = 0;
  int32_t state_ = kIdle;
  int32_t return_state_ = kIdle;
  int32_t click_skip_ = 0;
  int32_t scroll_offset_ = 0;
  bool page_cleared_ = false;
  int32_t timer_ = 0;
  int32_t voice_stop_mode_ = 1;
  int32_t letter_speed_ = 0;
  int32_t letter_count_ = 0;
  int32_t letter_count_at_scroll_ = 0;
  std::vector<Rect> choice_rects_;
  int32_t choice_count_ = 0;
  int32_t choice_top_ = 0, choice_height_ = 0;
  Area area_;
  std::vector<int32_t> roles_;
  std::vector<ChoiceTemplate> choices_;
  HScriptFile script_;
};

}  // namespace hestrel
