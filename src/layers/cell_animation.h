// The running animation of one cell. Animation n of a control is the run of
// "@" command lines after the label ":n" of the control's definition file;
// every frame a cell runs the lines that fit into the frame's elapsed time
// and then shows the picture they chose. The lines are the cell animation
// language: pictures (@ADR, @ADA, @AER), waits (@CWT), jumps (@CJP, @CIF),
// the end (@CED), the queue (@CCP), local variables (@CDF), a state value
// the script reads (@ACS, @AES) and @CFM, which only evaluates.
#pragma once

#include <cstdint>
#include <deque>

#include "script/value.h"
#include "script/variables.h"

namespace hestrel {

// What an animation wants to show: a slot at a position, moved by the
// cell's offset and aligned by the align pair (0 left or top, 1 centre, any
// other value right or bottom).
struct HAnimDrawCommand {
  int32_t slot = -1;  // -1: no picture
  int32_t x = 0, y = 0;
  int32_t offset_x = 0, offset_y = 0;
  int32_t align_x = 0, align_y = 0;

  void Reset() { *this = HAnimDrawCommand{}; }
  bool Equals(const HAnimDrawCommand& other) const { return *this == other; }
  bool operator==(const HAnimDrawCommand&) const = default;
};

struct HCellAnimationState {
  // Both draw commands reset, the state value -1.0, an empty queue and a
  // store with one local scope; then Reset.
  HCellAnimationState();
  // Stopped at line 0 with no wait and no number; saved, end and pause value
  // -1.0; the local variables emptied. The state value and the draw
  // commands stay.
  void Reset();

  HAnimDrawCommand previous;  // what the cell was last given
  HAnimDrawCommand current;   // what the lines want now
  // Milliseconds still to wait before the next line runs. A negative @CWT
  // wraps into a wait of nearly 49 days, as an unsigned total does.
  uint32_t wait_total = 0;
  int32_t animation_number = -1;
  // The next line of the definition script; negative when the number has
  // no label.
  int32_t line = 0;
  FixedPoint state_value = -kFixedOne;  // what @ASV reads
  FixedPoint saved_value = -kFixedOne;  // the state value kept by a pause
  FixedPoint end_value = -kFixedOne;    // the state value at @CED or a stop
  FixedPoint pause_value = -kFixedOne;  // the state value while paused
  // Numbers waiting for @CCP, which takes the most recent first.
  std::deque<int32_t> queue;
  // The cell's own variables: local scopes only, so a line sees nothing of
  // the script's.
  HVar variables;
  bool stopped = true;
  bool paused = false;  // the saved value is valid
};

}  // namespace hestrel
