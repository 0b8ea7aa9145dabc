// The cell control: the drawing unit behind every layer object. It holds
// image slots (pictures loaded from files, generated boxes, text glyphs,
// screen effects and progress-bar placeholders, each with default draw
// parameters) and cells (ordered draw handles, each showing at most one slot
// at a position with its own draw state). Every change of what a cell shows
// marks its old and new screen areas in the dirty-rectangle tracker; drawing
// redraws the cells inside the marked tiles only, cell 0 first. A cell may
// carry a button, whose per-frame input the control's update runs; the
// button operations are in cell_buttons.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sound_effects.h"
#include "layers/button_record.h"
#include "layers/cell_animation.h"
#include "platform/graphics/surface.h"

namespace hestrel {

class HScriptFile;

// The engine's screen size (the game definition's), or the screen surface's
// when there is no engine.
platform::Size EngineScreenSize();

// Intersects r with the bound: the clip with its right and bottom lowered to
// the screen (its left and top are not raised to 0), or the screen without a
// clip. True when something is left.
bool ClipToRect(platform::Rect& r, const platform::Rect* clip);

// The draw state of one cell, and the default draw parameters of one slot.
struct HCellDrawState {
  int32_t x = 0, y = 0;  // relative to the control's origin
  // Pictures: 0 normal, 1 additive, 2 subtractive. Effects: the effect mode,
  // 0 fill, 1 add, 2 subtract, 3 negative, 4 mosaic.
  uint32_t draw_type = 0;
  std::optional<platform::Size> own_size;  // stretch to this size
  bool color_key = false;
  bool key_by_pixel = true;  // the key is the surface's pixel (key_x, key_y), else key_rgb
  int32_t key_x = 0, key_y = 0;
  uint32_t key_rgb = 0;       // 0x00BBGGRR
  uint32_t effect_color = 0;  // 0x00BBGGRR
  int32_t effect_value = 0;   // the mosaic block size
  bool alpha = false;
  int32_t alpha_value = 128;  // 0 invisible .. 255 opaque
  bool fade = false;
  int32_t fade_value = 0;
  int32_t fade_step = 0;  // per frame; negative fades out
  std::optional<platform::Rect> clip;  // absolute screen rectangle
  int32_t group_key = 0;
  int32_t id = 0;

  // What a cell takes from a slot's defaults when it is set to show it:
  // position, draw type, the key, the effect and the fade.
  void TakeDefaults(const HCellDrawState& d);
};

// One image slot. Slots of one control that name the same file share one
// surface.
class HCell {
 public:
  // A slot made anew: no surface, no name, no source rectangle, offsets and
  // align 0, no picture. The defaults and the group key stay.
  void Reset();
  // A rectangle sets the size from it. None: the surface's size (the
  // screen's without a surface) for a picture slot; for an effect slot the
  // whole screen.
  void SetSourceRect(const platform::Rect* r);
  // An effect slot has no picture but a source rectangle; a fresh slot has
  // neither.
  bool IsEffect() const { return !has_picture && source_rect.has_value(); }
  // Draws the cell of draw state s into the screen surface inside dirty.
  void Draw(const HCellDrawState& s, int32_t originX, int32_t originY,
            const platform::Rect& dirty);

  std::shared_ptr<platform::CDIBPlane32> surface;
  std::string file_name;
  int32_t width = 0, height = 0;
  std::optional<platform::Rect> source_rect;
  int32_t offset_x = 0, offset_y = 0;  // #POS
  int32_t align_x = 0, align_y = 0;    // #ALN
  bool per_pixel_alpha = false;
  bool has_picture = false;
  bool bar = false;
  int32_t bar_width = 0, bar_height = 0;
  int32_t group_key = 0;
  HCellDrawState defaults;
  // The pixels of the generated box this slot owns, counted against its
  // control's budget.
  int64_t box_pixels = 0;

 private:
  void DrawPicture(const HCellDrawState& s, int32_t x, int32_t y, const platform::Rect& dirty);
  void DrawEffect(const HCellDrawState& s, int32_t x, int32_t y, const platform::Rect& dirty);
};

// What a slot made from a text glyph needs of it: its size, its drawing into
// a surface and whether it fades in. The text engine's character format
// gives it.
class HGlyphSource {
 public:
  virtual ~HGlyphSource() = default;
  virtual void MeasureGlyph(int32_t& width, int32_t& height) const = 0;
  virtual void DrawGlyph(platform::CDIBPlane32& surface) const = 0;
  virtual bool FadesIn() const = 0;
};

class HCellControl {
 public:
  // Caps on counts taken from files and scripts.
  static constexpr int32_t kMaxCount = 65536;
  // Boxes are never shared, so one control's boxes together hold at most
  // this many pixels (256 MiB): a definition cannot multiply one large box
  // over thousands of slots.
  static constexpr int64_t kMaxBoxPixels = int64_t{1} << 26;

  HCellControl();
  ~HCellControl();
  HCellControl(const HCellControl&) = delete;
  HCellControl& operator=(const HCellControl&) = delete;

  // ---- Lifetime and frame ----

  // Origin 0, 0, visible, the buttons held and without focus; slots and
  // cells stay.
  void Reset();
  // Marks every cell, moves the origin, marks every cell again.
  void SetOrigin(int32_t x, int32_t y);
  int32_t OriginX() const { return origin_x_; }
  int32_t OriginY() const { return origin_y_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  // The owner's definition file, which animations and sound keys are read
  // from; null when there is none.
  void SetDefinitionScript(HScriptFile* script) { definition_script_ = script; }
  HScriptFile* GetDefinitionScript() const { return definition_script_; }
  // The definition file's sound keys into the control's own sound table.
  void LoadSoundEffects();
  HSoundEffects& SoundEffects() { return sound_effects_; }
  // Once per frame: the sound table, the buttons, the animations, then the
  // fades. Nothing for a negative frame count.
  void Update(int32_t frames);
  // Draws every cell inside every marked tile run, unless hidden.
  void Draw();

  // ---- Image slots ----

  int32_t SlotCount() const { return static_cast<int32_t>(slots_.size()); }
  // The slot, or null outside the slots.
  const HCell* Slot(int32_t slot) const;
  // Appends n fresh slots with the key; the first new index, or -1 for n <= 0.
  int32_t AddCgSlots(int32_t n, int32_t groupKey);
  void RemoveCgGroup(int32_t groupKey);
  void RemoveAllCgs();
  int32_t NewCgGroupKey() const;
  void LoadCgFile(int32_t slot, const std::string& fileName);
  // A width x height surface of colour (0xAARRGGBB); with the flag the slot
  // draws with per-pixel alpha.
  void CreateCgBox(int32_t slot, int32_t width, int32_t height, platform::Pixel colour,
                   bool perPixelAlpha);
  void SetCgFromGlyph(int32_t slot, const HGlyphSource& glyph);
  void MakeEffectCg(int32_t slot);
  void MakeBarCg(int32_t slot, int32_t barWidth, int32_t barHeight);
  void SetCgOffset(int32_t slot, int32_t x, int32_t y);
  void SetCgSourceRect(int32_t slot, const platform::Rect* r);
  void SetCgAlign(int32_t slot, int32_t a, int32_t b);
  // Leaves the outputs untouched when the slot has no picture.
  void GetCgSize(int32_t slot, int32_t& width, int32_t& height) const;
  void SetCgDrawType(int32_t slot, uint32_t type);
  void SetCgColorKeyOn(int32_t slot, bool on);
  void SetCgColorKeyPixel(int32_t slot, int32_t x, int32_t y);
  void SetCgColorKeyRgb(int32_t slot, uint32_t rgb);
  // Step 0 stops the fade.
  void SetCgFade(int32_t slot, int32_t value, int32_t step);
  void SetCgEffect(int32_t slot, int32_t value, uint32_t colour);
  // Pixel access with x, y relative to the source rectangle's top-left (both
  // operations alike); outside the surface nothing is written and 0 is read.
  void SetCgPixel(int32_t slot, int32_t x, int32_t y, platform::Pixel colour);
  platform::Pixel GetCgPixel(int32_t slot, int32_t x, int32_t y) const;
  // [left, right) x [top, bottom), moved by the source rectangle's corner and
  // cut to the surface, set to colour.
  void FillCgRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  platform::Pixel colour);
  // A plain copy of the source slot's rectangle (or all of it) onto the
  // destination slot at (x, y), each relative to its slot's source rectangle.
  void CopyCgRect(int32_t sourceSlot, const platform::Rect* sourceRect, int32_t destinationSlot,
                  int32_t x, int32_t y);
  // A plain copy of the slot's picture onto another surface, stretched to
  // size when given.
  void DrawCgTo(int32_t slot, platform::CDIBPlane32& destination, int32_t x, int32_t y,
                const platform::Size* size) const;

  // ---- Cells ----

  int32_t CellCount() const { return static_cast<int32_t>(cells_.size()); }
  // The draw state, or null outside the cells.
  const HCellDrawState* CellState(int32_t cell) const;
  // The slot the cell shows, or -1.
  int32_t CellSlot(int32_t cell) const;
  // Appends n cells; the index of the last, or -1 for n <= 0.
  int32_t AddCells(int32_t n, int32_t groupKey);
  // Inserts n cells before the cell at start, each at start (so the first
  // made ends last); returns start + n, or 0.
  int32_t DrawInsert(int32_t start, int32_t n, int32_t groupKey);
  void RemoveCellGroup(int32_t groupKey);
  void RemoveAllCells();
  int32_t NewCellGroupKey() const;
  // The cell's id; 0 outside the cells.
  int32_t GetCellHandle(int32_t cell) const;
  // The index of the cell with that id, or -1.
  int32_t FindCellByHandle(int32_t id) const;
  // The cell shows the slot with its defaults at (x, y); a negative slot
  // takes the picture away and keeps the position.
  void SetCell(int32_t cell, int32_t slot, int32_t x, int32_t y);
  // As SetCell at the defaults' position (0, 0).
  void SetCellPicture(int32_t cell, int32_t slot);
  void MoveCell(int32_t cell, int32_t dx, int32_t dy);
  void MoveCellGroup(int32_t groupKey, int32_t dx, int32_t dy);
  // kAlphaOff switches alpha off; any other value is the alpha value.
  static constexpr int32_t kAlphaOff = 0xFFFFFF;
  void SetCellAlpha(int32_t cell, int32_t value);
  void SetCellSize(int32_t cell, int32_t width, int32_t height);
  void ClearCellSize(int32_t cell);
  // A rectangle relative to the origin, stored as an absolute one; none
  // removes the clip.
  void SetCellClip(int32_t cell, const platform::Rect* r);
  void MarkCellDirty(int32_t cell) const;

  // ---- Animations ----
  // An index outside the cells, or a cell without an animation where one is
  // needed, does nothing.

  // ":" and n in decimal. Label keys are four bytes, so only 0 to 999 have
  // labels; from 1000 on the byte after the colon is '0' + n / 100, which no
  // label holds.
  static std::string MakeAnimationLabel(int32_t n);
  // n >= 0: the cell's animation (made when missing) is set to n, stopped,
  // its queue emptied and its state value -1.0. n < 0: the cell's picture
  // and animation go.
  void SetAnimation(int32_t cell, int32_t n);
  // Runs from the next update on; the state value is the saved one while
  // the paused flag is set (play does not clear it), else 0.
  void PlayAnimation(int32_t cell);
  void PauseAnimation(int32_t cell);
  // The state value becomes the end value; the animation is reset.
  void StopAnimation(int32_t cell);
  // The state value; raw -1 when the cell has no animation.
  FixedPoint GetAnimationState(int32_t cell) const;
  // Added to every picture position the cell's animation gives, across
  // starts and stops.
  void SetAnimationOffset(int32_t cell, int32_t x, int32_t y);
  // Starts n at once on a stopped animation (without emptying the queue),
  // else queues it for @CCP. A negative n on a stopped animation removes
  // it as SetAnimation does.
  void QueueAnimation(int32_t cell, int32_t n);
  // The cell's animation, or null.
  const HCellAnimationState* AnimationState(int32_t cell) const;

  // ---- Buttons ----

  void SetButtonSettings(const HButtonSettings& settings) { button_settings_ = settings; }
  const HButtonSettings& ButtonSettings() const { return button_settings_; }
  // Whether every value a decision writes is also the script's choice value.
  void SetChoiceReport(bool report) { button_settings_.choice_report = report; }
  // A copy of the record becomes the cell's button, with its hit area taken
  // from its slot and its look shown; null takes the cell's button and its
  // animation away. A cell outside the cells, a negative number and a
  // number another cell's button has are refused with a log line.
  void SetButton(int32_t cell, const HButtonRecord* record);
  // The first cell whose button has the number; -1 when none has it or the
  // number is negative.
  int32_t FindButtonCell(int32_t number) const;
  // The button of that number, or null.
  const HButtonRecord* GetButtonRecord(int32_t number) const;
  // The cell's button, or null.
  const HButtonRecord* CellButton(int32_t cell) const;
  // The cell button's hit size from the slot: its source rectangle, else
  // its surface, else the slot's size.
  void ButtonMapSize(int32_t cell, int32_t slot);
  // As ButtonMapSize, then the hit mask from the slot's pixels: where the
  // alpha is not 0 for a slot with per-pixel alpha drawn normally, else
  // where the pixel is not the key colour for a keyed slot, else none.
  void ButtonMapRegion(int32_t cell, int32_t slot);
  // Puts the pointer onto the cell's button: its position plus its cursor
  // offset plus the origin.
  void MoveCursorToButton(int32_t cell);
  // Shows the animation of the button's look: disabled, else pressed, hover
  // or normal, in its on form for an on toggle or group button.
  void UpdateButtonLook(int32_t cell);

  // State changes by button number; a number without a button does nothing.
  // A toggle takes the value; a group button switched on switches the other
  // group buttons of its group off. The engine's on-button list then holds
  // the numbers of this control's buttons that are on, in cell order.
  void SetButtonOn(int32_t number, bool on);
  void SetButtonEnabled(int32_t number, bool enabled);
  void SetButtonVisible(int32_t number, bool visible);
  void SetButtonDecidable(int32_t number, bool decidable);
  // Number -1 switches the outside-click report off, -2 the cancel report,
  // whatever the flag.
  void SetButtonReport(int32_t number, bool report);
  // Redraws the button unless it is pressed, and plays its focus sound when
  // it has the focus. A negative number does nothing.
  void SetHandleButton(int32_t number);

  // The wait for a decision. Begin polls the input again, so the press that
  // started the wait cannot decide it, and takes the focus from where the
  // pointer is; false when no cell has a button.
  bool BeginButtonWait();
  void EndButtonWait();
  bool IsButtonWaiting() const;
  // Holds the buttons' input, and gives back what was before the matching
  // hold. The first flag stays: buttons are held when nothing was pushed.
  void PushButtonInput();
  void PopButtonInput();
  // No button is given the focus before the pointer or the keys give it.
  void FocusDefaultButton() {}
  // The number of the button with the focus, -1 for none.
  int32_t HoverButton() const { return hover_button_; }

 private:
  friend struct HAnimCommands;

  struct Cell {
    HCell* picture = nullptr;  // one of slots_, not owned
    HCellDrawState state;
    std::unique_ptr<HCellAnimationState> animation;
    std::unique_ptr<HButtonRecord> button;
  };

  // A valid slot or cell, else null with a log line: indexes come from
  // scripts and files.
  HCell* CheckedSlot(int32_t slot, const char* operation) const;
  Cell* CheckedCell(int32_t cell, const char* operation);
  // Loads the file into the slot, or shares the surface of the first slot
  // that loaded the same name.
  void LoadCgSurface(HCell& slot, const std::string& fileName);
  // Drops the slot's surface, which is destroyed when no other slot names
  // the same file.
  void ReleaseCgSurface(HCell& slot);
  // Frees the slots pred picks (their surfaces released) and closes the
  // gaps; the cells that showed them show nothing.
  template <class Pred>
  void RemoveSlotsIf(Pred pred);
  // Ids for n new cells, the smallest positive ones no cell carries.
  std::vector<int32_t> NewIds(int32_t n) const;
  void UpdateCellFade(Cell& cell);
  HCellAnimationState* Animation(int32_t cell);
  // The per-frame step of the buttons: the end of a decision's press, the
  // focus, decide and cancel.
  void UpdateButtons();
  void UpdateHover();
  void CheckDecide();
  void CheckCancel();
  // The first cell whose button holds the point (lowest index first), -1.
  int32_t HitButton(int32_t x, int32_t y) const;
  // Where the focus goes from cell c by the direction code; c when the way
  // leads to no button that can take it.
  int32_t Navigate(int32_t c, int32_t code) const;
  // The first cell whose button has the focus, -1.
  int32_t HoverCell() const;
  bool AnyButton() const;
  // Writes a decision into the engine, with the pointer's position for an
  // outside click or a cancel.
  void ReportChoice(int32_t value, bool withPosition);
  HButtonRecord* ButtonOf(int32_t cell);
  // The cell's animation lines that fit into elapsed milliseconds, then its
  // picture; text is the line buffer the frame's cells share.
  void AnimationLoop(int32_t cell, uint32_t elapsed, std::string& text);
  // Shows what the draw command asks for, when it changed.
  void ShowAnimationPicture(int32_t cell, HCellAnimationState& a);
  // The animation at the start of n, stopped, with the state value; the
  // queue stays.
  void RestartAnimation(HCellAnimationState& a, int32_t n, FixedPoint stateValue) const;
  // The line after the label of animation n; negative without one.
  int32_t FindAnimationLine(int32_t n) const;

  std::vector<std::unique_ptr<HCell>> slots_;
  std::vector<Cell> cells_;
  int32_t origin_x_ = 0, origin_y_ = 0;
  bool visible_ = true;
  HScriptFile* definition_script_ = nullptr;
  int64_t box_pixels_ = 0;
  HSoundEffects sound_effects_;
  // The button-input flags: buttons take input while the top is 1.
  std::vector<uint8_t> button_input_{0};
  // The next update takes the focus from the pointer even if it did not move.
  bool button_wait_ = false;
  int32_t hover_button_ = -1;
  HButtonSettings button_settings_;
};

}  // namespace hestrel
