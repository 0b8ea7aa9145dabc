// Button records and button settings. A button is a cell of a cell control
// that carries a record: its number, kind (push, toggle or group), position,
// one animation number per look, its sounds, keyboard navigation by
// direction code, its flags and its hit area. The settings are the
// control-wide rules of a button wait: where the keyboard focus starts, and
// whether cancel and clicks beside every button end it and report it.
// Button files, message windows and dialogs build both and hand them to the
// control, which keeps its own copies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace hestrel {

// Which part of a button's hit box a click hits: one byte per pixel of the
// box, non-zero where it hits. Only the part of the box that lies on the
// picture's surface is kept; the rest of the box never hits.
struct HHitMask {
  int32_t left = 0, top = 0;  // where the kept part lies in the box
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // rows of width

  // (x, y) relative to the box's top-left.
  bool Hits(int64_t x, int64_t y) const;
};

struct HButtonRecord {
  enum Kind : int32_t { kPush = 0, kToggle = 1, kGroup = 2 };
  // The looks, indexes into animations; an on toggle or group button adds
  // kOnLooks to the normal, hover and pressed looks.
  enum Look : int32_t { kDisabled = 0, kNormal = 1, kHover = 2, kPressed = 3, kOnLooks = 3, kLookCount = 7 };
  // Indexes into sounds.
  enum Sound : int32_t { kFocus = 0, kDecide = 1, kOnFocus = 2, kOnDecide = 3, kSoundCount = 4 };
  // Direction codes 0..9 index the navigation.
  static constexpr int32_t kDirections = 10;
  enum HitKind : int32_t { kHitBox = 0, kHitSlotSize = 1, kHitSlotRegion = 2 };
  enum FrameMode : int32_t { kFrameNone = 0, kFrameClip = 1, kFrameStretch = 2 };

  // Back to the values a declared button starts with; the number stays.
  void Reset();

  int32_t number = -1;
  int32_t kind = kPush;
  int32_t group = 0;
  int32_t x = 0, y = 0;  // relative to the control's origin
  std::array<int32_t, kLookCount> animations;  // -1: no picture
  std::array<int32_t, kSoundCount> sounds;     // entries of the control's sound table; -1 silent
  int32_t cursor_dx = 0, cursor_dy = 0;        // added where the pointer is put onto the button
  std::array<int32_t, kDirections> navigation;  // the button the focus moves to, by code; -1 none
  bool enabled = true;
  bool visible = true;
  bool decidable = true;  // pressing it ends the wait
  bool report = true;     // deciding it writes its number into the engine
  bool on = false;
  bool hover = false;
  bool pressed = false;  // while the press animation runs
  int32_t hit_width = 0, hit_height = 0;
  std::optional<HHitMask> hit_mask;  // none: the whole box hits
  int32_t hit_kind = kHitBox;
  int32_t hit_slot = -1;
  int32_t frame_mode = kFrameNone;

  HButtonRecord() { Reset(); }
};

struct HButtonSettings {
  void Reset() { *this = HButtonSettings(); }

  HButtonSettings() { start_navigation.fill(-1); }

  // The button that takes the focus when none has it, by direction code.
  std::array<int32_t, HButtonRecord::kDirections> start_navigation;
  bool cancel_enabled = false;  // cancel ends the wait
  bool cancel_report = true;    // and writes -2
  int32_t cancel_sound = -1;
  bool outside_enabled = false;  // decide with no button hovered ends the wait
  bool outside_report = true;    // and writes -1
  int32_t outside_sound = -1;
  bool choice_report = true;  // every value written is also the script's choice value
};

// The index of the first record with the number; -1 when none has it, -2
// for a negative number.
int32_t FindButtonRecord(const std::vector<HButtonRecord>& records, int32_t number);
// Resets every record and empties the list.
void ClearButtonRecords(std::vector<HButtonRecord>& records);

}  // namespace hestrel
