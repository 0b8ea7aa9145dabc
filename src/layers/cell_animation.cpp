// Cell animations: the operations that start, queue, play, pause and stop a
// cell's animation, the per-frame loop that runs its lines from the
// control's definition script, and the one table of the twelve commands of
// the animation language, shared by every control.
//
// A frame runs the lines of a cell while the frame's elapsed time reaches
// the wait total, then takes the elapsed time from the total, so the part
// of a frame left over counts toward the next wait and nothing drifts. A
// loop that runs the script step's budget of lines in one frame stops there
// with no wait left, and an animation that runs past the last line of its
// file ends as at @CED: neither can hold the frame or wrap the wait.
#include <algorithm>
#include <array>
#include <string>

#include "core/game_system.h"
#include "layers/cell_control.h"
#include "platform/app/errlog.h"
#include "script/script_file.h"

namespace hestrel {

namespace {

// The longest line an animation reads; the rest of a longer one is cut.
constexpr size_t kMaxAnimationLine = 9999;
constexpr int32_t kCommandCount = 26 * 26 * 26;

constexpr int32_t Index(const char (&letters)[4]) {
  return (letters[0] - 'A') * 676 + (letters[1] - 'A') * 26 + (letters[2] - 'A');
}

// How far an align value moves a picture of that size: 0 none, 1 half, any
// other value all of it.
int32_t AlignShift(int32_t align, int32_t size) { return align == 0 ? 0 : align == 1 ? size / 2 : size; }

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

HCellAnimationState::HCellAnimationState() {
  variables.CreateScope();
  Reset();
}

void HCellAnimationState::Reset() {
  wait_total = 0;
  line = 0;
  paused = false;
  stopped = true;
  animation_number = -1;
  saved_value = end_value = pause_value = -kFixedOne;
  variables.Clear();
}

// The commands of the animation language. Each runs one parsed line for a
// cell; its arguments are in the definition script's argument list, already
// evaluated with the cell's variables (references stay references).
struct HAnimCommands {
  using Handler = void (*)(HCellControl&, int32_t cell, HCellAnimationState&);

  static const std::deque<VariableReference>& Args(HCellControl& c) { return c.definition_script_->Arguments(); }
  // Argument i as a fixed-point number, an integer (truncated, wrapped to 32
  // bits) or a string; 0 or "" when the line has fewer.
  static FixedPoint Number(HCellControl& c, HCellAnimationState& a, size_t i) {
    const auto& args = Args(c);
    return i < args.size() ? a.variables.GetNumber(args[i]) : 0;
  }
  static int32_t Int(HCellControl& c, HCellAnimationState& a, size_t i) {
    return Wrap32(FixedToInt(Number(c, a, i)));
  }
  // "" jumps to the first line of the file, a ":" label to the line after
  // it (negative when it is missing); any other text, or none, does nothing.
  static void Jump(HCellControl& c, HCellAnimationState& a, size_t i) {
    const auto& args = Args(c);
    if (i >= args.size()) return;
    const std::string target = a.variables.GetString(args[i]);
    if (target.empty()) {
      a.line = 0;
    } else if (target[0] == ':') {
      a.line = c.definition_script_->FindLabel(target);
    }
  }

  static void CFM(HCellControl&, int32_t, HCellAnimationState&) {}
  // From the last argument to the first; a reference's index is the element
  // count, 1 when it is 0 or less.
  static void CDF(HCellControl& c, int32_t, HCellAnimationState& a) {
    const auto& args = Args(c);
    for (size_t i = args.size(); i-- > 0;) {
      const int64_t count = FixedToInt(args[i].number);
      a.variables.Define(args[i].tag, count >= 1 ? count : 1);
    }
  }
  static void CJP(HCellControl& c, int32_t, HCellAnimationState& a) { Jump(c, a, 0); }
  // The condition is the whole fixed-point value: 0.5 is true.
  static void CIF(HCellControl& c, int32_t, HCellAnimationState& a) {
    if (Number(c, a, 0) != 0) Jump(c, a, 1);
  }
  static void CED(HCellControl&, int32_t, HCellAnimationState& a) {
    a.state_value = a.end_value;
    a.stopped = true;
  }
  static void CWT(HCellControl& c, int32_t, HCellAnimationState& a) {
    a.wait_total += static_cast<uint32_t>(Int(c, a, 0));
  }
  // The most recently queued number starts; a negative one ends the
  // animation, state and all.
  static void CCP(HCellControl& c, int32_t cell, HCellAnimationState& a) {
    if (a.queue.empty()) return;
    const int32_t n = a.queue.back();
    a.queue.pop_back();
    c.SetAnimation(cell, n);
    c.PlayAnimation(cell);
  }
  static void ADR(HCellControl& c, int32_t, HCellAnimationState& a) {
    a.current.slot = Int(c, a, 0);
    a.current.x = Int(c, a, 1);
    a.current.y = Int(c, a, 2);
  }
  static void ADA(HCellControl& c, int32_t cell, HCellAnimationState& a) {
    ADR(c, cell, a);
    a.current.align_x = Int(c, a, 3);
    a.current.align_y = Int(c, a, 4);
  }
  static void AER(HCellControl&, int32_t, HCellAnimationState& a) { a.current.slot = -1; }
  // Values in fixed point, not divided.
  static void ACS(HCellControl& c, int32_t, HCellAnimationState& a) { a.state_value = Number(c, a, 0); }
  static void AES(HCellControl& c, int32_t, HCellAnimationState& a) {
    a.end_value = Number(c, a, 0);
    a.pause_value = Number(c, a, 1);
  }
};

namespace {

// The one command table of every control, by the three letters' index;
// every other entry is empty.
constexpr std::array<HAnimCommands::Handler, kCommandCount> InstallAnimationCommands() {
  std::array<HAnimCommands::Handler, kCommandCount> t{};
  t[Index("CFM")] = HAnimCommands::CFM;
  t[Index("CDF")] = HAnimCommands::CDF;
  t[Index("CJP")] = HAnimCommands::CJP;
  t[Index("CIF")] = HAnimCommands::CIF;
  t[Index("CED")] = HAnimCommands::CED;
  t[Index("CWT")] = HAnimCommands::CWT;
  t[Index("CCP")] = HAnimCommands::CCP;
  t[Index("ADR")] = HAnimCommands::ADR;
  t[Index("ADA")] = HAnimCommands::ADA;
  t[Index("AER")] = HAnimCommands::AER;
  t[Index("ACS")] = HAnimCommands::ACS;
  t[Index("AES")] = HAnimCommands::AES;
  return t;
}

constexpr std::array<HAnimCommands::Handler, kCommandCount> kAnimationCommands = InstallAnimationCommands();

}  // namespace

// ---- Operations on a cell ----

std::string HCellControl::MakeAnimationLabel(int32_t n) {
  std::string label(1, ':');
  if (n < 1000) return label += std::to_string(n);
  // The hundreds byte is never a digit, however large n is.
  const int32_t hundreds = std::min(n / 100, 0xFF - '0');
  label += static_cast<char>('0' + hundreds);
  label += static_cast<char>('0' + n / 10 % 10);
  label += static_cast<char>('0' + n % 10);
  return label;
}

int32_t HCellControl::FindAnimationLine(int32_t n) const {
  return definition_script_ ? definition_script_->FindLabel(MakeAnimationLabel(n)) : -1;
}

HCellAnimationState* HCellControl::Animation(int32_t cell) {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].animation.get() : nullptr;
}

const HCellAnimationState* HCellControl::AnimationState(int32_t cell) const {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].animation.get() : nullptr;
}

void HCellControl::SetAnimation(int32_t cell, int32_t n) {
  if (cell < 0 || cell >= CellCount()) return;
  std::unique_ptr<HCellAnimationState>& a = cells_[static_cast<size_t>(cell)].animation;
  if (n < 0) {
    if (!a) return;
    SetCellPicture(cell, -1);
    a.reset();
    return;
  }
  if (!a) a = std::make_unique<HCellAnimationState>();
  RestartAnimation(*a, n, -kFixedOne);
  a->queue.clear();
}

void HCellControl::RestartAnimation(HCellAnimationState& a, int32_t n, FixedPoint stateValue) const {
  // The draw commands stay, so a picture that does not change is not marked.
  a.state_value = stateValue;
  a.Reset();
  a.animation_number = n;
  a.line = FindAnimationLine(n);
}

void HCellControl::PlayAnimation(int32_t cell) {
  if (HCellAnimationState* a = Animation(cell)) {
    a->state_value = a->paused ? a->saved_value : 0;
    a->stopped = false;
  }
}

void HCellControl::PauseAnimation(int32_t cell) {
  if (HCellAnimationState* a = Animation(cell)) {
    a->saved_value = a->state_value;
    a->state_value = a->pause_value;
    a->paused = true;
    a->stopped = true;
  }
}

void HCellControl::StopAnimation(int32_t cell) {
  if (HCellAnimationState* a = Animation(cell)) {
    a->state_value = a->end_value;
    a->Reset();
  }
}

FixedPoint HCellControl::GetAnimationState(int32_t cell) const {
  const HCellAnimationState* a = AnimationState(cell);
  return a ? a->state_value : -1;
}

void HCellControl::SetAnimationOffset(int32_t cell, int32_t x, int32_t y) {
  if (HCellAnimationState* a = Animation(cell)) {
    a->current.offset_x = x;
    a->current.offset_y = y;
  }
}

void HCellControl::QueueAnimation(int32_t cell, int32_t n) {
  if (cell < 0 || cell >= CellCount()) return;
  std::unique_ptr<HCellAnimationState>& a = cells_[static_cast<size_t>(cell)].animation;
  if (n < 0) {
    if (!a) return;
    if (a->stopped) {
      SetCellPicture(cell, -1);
      a.reset();
    } else {
      a->queue.push_back(n);
    }
    return;
  }
  if (!a) a = std::make_unique<HCellAnimationState>();
  if (!a->stopped) {
    a->queue.push_back(n);
    return;
  }
  RestartAnimation(*a, n, 0);
  a->stopped = false;
}

// ---- The frame ----

void HCellControl::AnimationLoop(int32_t cell, uint32_t elapsed, std::string& text) {
  HCellAnimationState* a = cells_[static_cast<size_t>(cell)].animation.get();
  if (!a) return;
  if (!a->stopped && a->line < 0) {
    // The number has no label: the slot of that number, placed by its
    // align pair, as a still picture.
    HAnimDrawCommand& d = a->current;
    const HCell* slot = Slot(a->animation_number);
    d.slot = slot ? a->animation_number : -1;
    if (slot) {
      d.align_x = slot->align_x;
      d.align_y = slot->align_y;
    }
    d.x = d.y = 0;
    a->stopped = true;
  } else if (!a->stopped) {
    HScriptFile* script = definition_script_;
    const int32_t count = script ? script->GetLineCount() : 0;
    int32_t run = 0;
    bool budget_spent = false;
    // The comparison is unsigned: a wrapped total waits nearly 49 days.
    while (elapsed >= a->wait_total && !a->stopped) {
      // Not while the line is negative: the next frame would take that for
      // a number without a label. The empty line it reads comes first.
      if (run >= HScriptFile::kLinesPerRun && a->line >= 0) {
        budget_spent = true;
        break;
      }
      if (a->line >= count) {
        a->state_value = a->end_value;
        a->stopped = true;
        break;
      }
      ++run;
      // A line outside the lines (a jump to a missing label) is empty.
      if (!script) text.clear();
      else script->GetLine(a->line, text);
      ++a->line;
      if (text.size() > kMaxAnimationLine) text.resize(kMaxAnimationLine);
      HAnimCommands::Handler handler = nullptr;
      if (!text.empty() && text[0] == '@' && script->ExecuteCommandLine(text, a->variables)) {
        handler = kAnimationCommands[static_cast<size_t>(script->GetCommandIndex())];
      }
      // Not a command, a line the parser refused, or a command that is not
      // one of the animation language's: logged with the next line and
      // skipped.
      if (!handler) {
        platform::ErrorLog::Out("HCellControl::_under_AnimationLoop() %d", a->line);
        continue;
      }
      handler(*this, cell, *a);
      a = cells_[static_cast<size_t>(cell)].animation.get();
      if (!a) return;  // @CCP took a negative number: the animation is gone
    }
    // A spent budget leaves no wait: the next frame goes on from here. The
    // subtraction comes also after a line that stopped the animation, so
    // the total can wrap: a later play of the same animation waits it out.
    a->wait_total = budget_spent ? 0 : a->wait_total - elapsed;
  }
  ShowAnimationPicture(cell, *a);
}

void HCellControl::ShowAnimationPicture(int32_t cell, HCellAnimationState& a) {
  const HAnimDrawCommand& d = a.current;
  if (d == a.previous) return;
  int64_t x = int64_t{d.x} + d.offset_x, y = int64_t{d.y} + d.offset_y;
  const HCell* slot = Slot(d.slot);
  if ((d.align_x != 0 || d.align_y != 0) && slot) {
    x -= AlignShift(d.align_x, slot->width);
    y -= AlignShift(d.align_y, slot->height);
  }
  // A slot beyond the last changes nothing, yet counts as shown.
  SetCell(cell, d.slot, Wrap32(x), Wrap32(y));
  a.previous = d;
}

}  // namespace hestrel
