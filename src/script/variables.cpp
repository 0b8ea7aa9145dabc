/*
 * Keeps script variables in scopes and finds the element that a reference names. Reads and writes
 * through HVar check the reference's kind, truncate its fixed-point number to an index and try the
 * scopes of LookupOrder until one reports success; if none does, the name is reported as
 * undeclared. Definitions go into one chosen scope and are checked against a limit per variable
 * and a limit on the element total that ElementTally shares between scopes. Define needs a scope
 * from CreateScope; a missing scope is only logged, while script errors open a message box.
 */
#include "script/variables.h"

#include <cstring>
#include <iterator>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/app/msgbox.h"
#include "platform/app/timer.h"

namespace hestrel {
namespace {

void ScriptErrorBox(const std::string& text) {
  platform::ErrorMessageBox(kScriptErrorCaption, text);
}
void TypeMismatch() { ScriptErrorBox(kTypeMismatch); }
void Undeclared(std::string_view name) {
  ScriptErrorBox(kUndeclaredBefore + std::string(name) + kUndeclaredAfter);
}
void IndexOutOfRange(std::string_view name) {
  ScriptErrorBox(kIndexRangeBefore + std::string(name) + kIndexRangeAfter);
}
void Redefined(std::string_view name) {
  ScriptErrorBox(kRedefinedBefore + std::string(name) + kRedefinedAfter);
}
// A declaration of count elements over a cap: capPart names which.
void TooManyElements(std::string_view name, int64_t count, const char* capPart, int64_t cap) {
  ScriptErrorBox(kIndexRangeBefore + std::string(name) + kElementCountMiddle +
                 std::to_string(count) + capPart + std::to_string(cap) + kElementCapAfter);
}

// The elements of every scope of the run (main thread only).
int64_t g_total_elements = 0;

// The date and time variables, in the order they are defined, then the
// other system variables.
constexpr const char* kDateTimeNames[] = {"#_y_", "#_yy", "#_mm", "#_dd", "#_h_", "#_m_", "#_s_"};
constexpr const char* kOtherSystemNames[] = {"#_lc", "#_sn", "$_sm"};

// Only the second byte decides: "#_yy" is a system name, "#a_b" is not.
bool IsSystemName(std::string_view name) { return name.size() >= 2 && name[1] == '_'; }

// The element of a record at index, or null when the index is out of range.
template <class T>
T* Element(std::vector<T>& elements, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(elements.size())) return nullptr;
  return &elements[static_cast<size_t>(index)];
}

}  // namespace

uint32_t VariableKey(std::string_view name) {
  // The first four bytes, kind byte included, are the whole identity of a name: "#score" and
  // "#scope" share a key, "#ab" and "$ab" do not. A shorter name is padded with NULs.
  char bytes[4] = {0, 0, 0, 0};
  std::memcpy(bytes, name.data(), name.size() < 4 ? name.size() : 4);
  uint32_t key;
  std::memcpy(&key, bytes, 4);
  return key;
}

// ---- ElementTally ----

ElementTally& ElementTally::operator=(ElementTally&& other) noexcept {
  if (this != &other) {
    // The own elements leave the total first. Those of other are already in it, so its count is
    // moved without Add and the total stays exact.
    Add(-count_);
    count_ = other.count_;
    other.count_ = 0;
  }
  return *this;
}

void ElementTally::Add(int64_t n) {
  count_ += n;
  g_total_elements += n;
}

int64_t ElementTally::Total() { return g_total_elements; }

// ---- HScope ----

void HScope::Define(std::string_view name, int64_t count) {
  if (count < 0 || count > kMaxVariableElements) {
    platform::ErrorLog::Out("HVar::Define " + std::to_string(count));
    // A negative count goes to the log only; a count over the cap also opens the box. Zero passes
    // and makes a variable without elements.
    if (count > 0) TooManyElements(name, count, kElementCapOne, kMaxVariableElements);
    return;
  }
  const uint32_t key = VariableKey(name);
  // Only this scope is searched, so a local variable may carry the name of a wide or game one, and
  // is then found before it.
  if (Find(key)) {
    Redefined(name);
    return;
  }
  // Compared with the room left for all scopes together, before anything is allocated; a refused
  // definition leaves the scope and the total as they were.
  if (count > kMaxTotalVariableElements - ElementTally::Total()) {
    platform::ErrorLog::Out("HVar::Define " + std::to_string(count));
    TooManyElements(name, count, kElementCapTotal, kMaxTotalVariableElements);
    return;
  }
  HVarRecord record;
  record.key = key;
  const char kind = name.empty() ? '\0' : name[0];
  if (kind == '#') {
    record.numbers.assign(static_cast<size_t>(count), 0);
  } else if (kind == '$') {
    record.strings.assign(static_cast<size_t>(count), std::string());
  } else {
    platform::ErrorLog::Out("HScope::Define " + std::string(name));
  }
  // At most one of the two vectors has elements, so the sum is what this record adds to the total.
  elements_.Add(static_cast<int64_t>(record.numbers.size() + record.strings.size()));
  records_.push_back(std::move(record));
}

const HVarRecord* HScope::Find(uint32_t key) const {
  // Newest first: if a key occurs twice, the record stored last wins.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

HVarRecord* HScope::Find(uint32_t key) {
  return const_cast<HVarRecord*>(static_cast<const HScope*>(this)->Find(key));
}

// Writes out only on success. False, for a missing name as for an index outside the record, makes
// the loop in HVar go on to the next scope.
bool HScope::GetNumber(std::string_view name, int64_t index, FixedPoint& out) const {
  const HVarRecord* record = Find(VariableKey(name));
  if (!record) return false;
  if (index < 0 || index >= static_cast<int64_t>(record->numbers.size())) {
    IndexOutOfRange(name);
    return false;
  }
  out = record->numbers[static_cast<size_t>(index)];
  return true;
}

bool HScope::GetString(std::string_view name, int64_t index, std::string& out) const {
  const HVarRecord* record = Find(VariableKey(name));
  if (!record) return false;
  if (index < 0 || index >= static_cast<int64_t>(record->strings.size())) {
    IndexOutOfRange(name);
    return false;
  }
  out = record->strings[static_cast<size_t>(index)];
  return true;
}

bool HScope::SetNumber(std::string_view name, int64_t index, FixedPoint value) {
  HVarRecord* record = Find(VariableKey(name));
  if (!record) return false;
  FixedPoint* slot = Element(record->numbers, index);
  if (!slot) {
    IndexOutOfRange(name);
    return false;
  }
  *slot = value;
  return true;
}

bool HScope::SetString(std::string_view name, int64_t index, const std::string& value) {
  HVarRecord* record = Find(VariableKey(name));
  if (!record) return false;
  std::string* slot = Element(record->strings, index);
  if (!slot) {
    IndexOutOfRange(name);
    return false;
  }
  *slot = value;
  return true;
}

bool HScope::SetNumberArray(std::string_view name, int64_t start,
                            const std::vector<FixedPoint>& values) {
  HVarRecord* record = Find(VariableKey(name));
  if (!record) return false;
  // A negative start skips values; the first value written goes to element 0.
  const int64_t skip = start < 0 ? -start : 0;
  const int64_t first = start < 0 ? 0 : start;
  const int64_t elements = static_cast<int64_t>(record->numbers.size());
  const int64_t count = static_cast<int64_t>(values.size());
  // Values that fall outside the array are dropped without a message. Start -2 with 5 values puts
  // values 2 to 4 into elements 0 to 2; start 8 with 5 values and 10 elements fills only elements
  // 8 and 9.
  for (int64_t k = skip, i = first; k < count && i < elements; ++k, ++i) {
    record->numbers[static_cast<size_t>(i)] = values[static_cast<size_t>(k)];
  }
  return true;
}

// ---- HVar ----

void HVar::DefineSystemVariables() {
  // Running on would replace existing scopes, with their values, by empty ones.
  if (HasSystemScopes()) return;
  wide_.emplace();
  game_.emplace();
  for (const char* name : kDateTimeNames) game_->Define(name, 1);
  for (const char* name : kOtherSystemNames) game_->Define(name, 1);
}

void HVar::CreateScope() { locals_.emplace_back(); }

void HVar::DestroyScope() {
  if (locals_.empty()) {
    platform::ErrorLog::Out("HVar::DestroyScope");
    return;
  }
  locals_.pop_back();
}

void HVar::DestroyAllScopes() { locals_.clear(); }

void HVar::Clear() {
  if (locals_.empty()) {
    platform::ErrorLog::Out("HVar::Clear");
    return;
  }
  locals_.back().Clear();
}

void HVar::Define(std::string_view name, int64_t count) {
  if (locals_.empty()) {
    platform::ErrorLog::Out("HVar::Define");
    return;
  }
  locals_.back().Define(name, count);
}

void HVar::DefineWide(std::string_view name, int64_t count) {
  if (!wide_) {
    platform::ErrorLog::Out("HVar::DefineWide");
    return;
  }
  wide_->Define(name, count);
}

void HVar::DefineGame(std::string_view name, int64_t count) {
  if (!game_) {
    platform::ErrorLog::Out("HVar::DefineGame");
    return;
  }
  game_->Define(name, count);
}

std::vector<HScope*> HVar::LookupOrder() {
  std::vector<HScope*> order;
  // Only the innermost local scope takes part; variables of the local scopes below it are out of
  // reach. The pointers hold only until scopes are created or destroyed, so the list is built anew
  // for each access.
  if (!locals_.empty()) order.push_back(&locals_.back());
  if (wide_ && game_) {
    order.push_back(&*wide_);
    order.push_back(&*game_);
  }
  return order;
}

void HVar::RefreshDateTime() {
  // Read once, so that all the values belong to the same moment.
  const platform::LocalTime t = platform::Clock().LocalNow();
  // Must keep the order of kDateTimeNames, which the loop walks in step: in 2031, "#_y_" gets 31
  // and "#_yy" gets 2031.
  const int values[] = {t.year % 100, t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (size_t i = 0; i < std::size(kDateTimeNames); ++i) {
    // Written directly: a game scope loaded from an old file may lack one.
    HVarRecord* record = game_->Find(VariableKey(kDateTimeNames[i]));
    if (record && !record->numbers.empty()) record->numbers[0] = IntToFixed(values[i]);
  }
}

FixedPoint HVar::GetNumber(const VariableReference& ref) {
  if (ref.IsNumber()) return ref.number;
  if (!ref.IsNumericVariable()) {
    TypeMismatch();
    return 0;
  }
  // Done before the lookup, so that the game scope holds the current time, replacing whatever was
  // assigned to its date and time variables. RefreshDateTime dereferences game_, hence the test.
  if (IsSystemName(ref.tag) && game_) RefreshDateTime();
  // Truncates toward zero: 2.9 gives element 2, and -0.5 gives element 0, not an index error.
  const int64_t index = FixedToInt(ref.number);
  FixedPoint value = 0;
  for (HScope* scope : LookupOrder()) {
    if (scope->GetNumber(ref.tag, index, value)) return value;
  }
  Undeclared(ref.tag);
  return 0;
}

std::string HVar::GetString(const VariableReference& ref) {
  if (ref.IsString()) return std::string(ref.Text());
  if (!ref.IsStringVariable()) {
    TypeMismatch();
    return std::string();
  }
  const int64_t index = FixedToInt(ref.number);
  std::string value;
  for (HScope* scope : LookupOrder()) {
    if (scope->GetString(ref.tag, index, value)) return value;
  }
  Undeclared(ref.tag);
  return std::string();
}

void HVar::SetNumber(const VariableReference& ref, FixedPoint value) {
  // A number token is refused too: only a variable can be written.
  if (!ref.IsNumericVariable()) {
    TypeMismatch();
    return;
  }
  const int64_t index = FixedToInt(ref.number);
  for (HScope* scope : LookupOrder()) {
    if (scope->SetNumber(ref.tag, index, value)) return;
  }
  Undeclared(ref.tag);
}

void HVar::SetString(const VariableReference& ref, const std::string& value) {
  if (!ref.IsStringVariable()) {
    TypeMismatch();
    return;
  }
  const int64_t index = FixedToInt(ref.number);
  for (HScope* scope : LookupOrder()) {
    if (scope->SetString(ref.tag, index, value)) return;
  }
  Undeclared(ref.tag);
}

void HVar::SetNumberArray(const VariableReference& ref, const std::vector<FixedPoint>& values) {
  if (!ref.IsNumericVariable()) {
    TypeMismatch();
    return;
  }
  // May be negative or near the end of the array: HScope::SetNumberArray clips the values to the
  // elements that exist.
  const int64_t start = FixedToInt(ref.number);
  for (HScope* scope : LookupOrder()) {
    if (scope->SetNumberArray(ref.tag, start, values)) return;
  }
  Undeclared(ref.tag);
}

bool IsNumericValue(const VariableReference& value) {
  return value.Kind() == 'n' || value.Kind() == '$';
}

}  // namespace hestrel
