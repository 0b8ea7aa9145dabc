// The variable store of the script language. A store holds a stack of local
// scopes and, once its system variables are defined, a wide scope and a game
// scope. Every variable is an array with a fixed element count, of numbers
// ("#" names) or of strings ("$" names).
//
// Lookup runs through the current (innermost) local scope only, never an
// enclosing one, then the wide scope, then the game scope. An animated cell's
// store has local scopes only, so it sees nothing but its current scope.
//
// Script errors (a wrong kind, an undeclared name, an index outside the
// array, a second declaration) are shown at once in the script error box and
// the script goes on: a read gives 0 or the empty string, a write does
// nothing. A call that needs a scope the store lacks writes its name to the
// error log and does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"
#include "script/variable_store.h"

namespace hestrel {

// The largest element count a declaration may ask for, and the most
// elements that every scope of the run may hold together (about 32 MB of
// numbers, 128 MB of empty strings). A declaration over either declares
// nothing, so that no script can make the game allocate gigabytes, with one
// variable or with many.
inline constexpr int64_t kMaxVariableElements = 1000000;
inline constexpr int64_t kMaxTotalVariableElements = 4000000;

// The 32-bit key of a variable name: its four bytes in text order (a shorter
// name is padded with NUL bytes).
uint32_t VariableKey(std::string_view name);

// One variable: a numeric variable has only numbers, a string variable only
// strings.
struct HVarRecord {
  uint32_t key = 0;
  std::vector<FixedPoint> numbers;
  std::vector<std::string> strings;
};

// The number of elements held by one scope. While it lives it is part of the
// run's total, which copies add to and moves hand over.
class ElementTally {
 public:
  ElementTally() = default;
  ElementTally(const ElementTally& other) { Add(other.count_); }
  ElementTally(ElementTally&& other) noexcept : count_(other.count_) { other.count_ = 0; }
  ElementTally& operator=(const ElementTally& other) {
    Add(other.count_ - count_);
    return *this;
  }
  ElementTally& operator=(ElementTally&& other) noexcept;
  ~ElementTally() { Add(-count_); }

  void Add(int64_t n);
  void Reset() { Add(-count_); }
  // The elements of every scope that exists now, in every store.
  static int64_t Total();

 private:
  int64_t count_ = 0;
};

// The variables of one scope, in the order of declaration; searched from the
// newest to the oldest.
class HScope {
 public:
  // Appends a variable of count elements (0 or the empty string). A name that
  // already exists here gives the redefinition box and the variable stays as
  // it was; a name beginning with neither "#" nor "$" is logged and gets a
  // record with no elements. A count above kMaxVariableElements, or one that
  // would take the run past kMaxTotalVariableElements, gives the script error
  // box with the name and the count and declares nothing; a negative count is
  // logged and declares nothing.
  void Define(std::string_view name, int64_t count);
  void Clear() {
    records_.clear();
    elements_.Reset();
  }

  // Element index of the named variable. False when this scope has no such
  // variable, or when the index is out of its range (the index box is shown
  // then).
  bool GetNumber(std::string_view name, int64_t index, FixedPoint& out) const;
  bool GetString(std::string_view name, int64_t index, std::string& out) const;
  bool SetNumber(std::string_view name, int64_t index, FixedPoint value);
  bool SetString(std::string_view name, int64_t index, const std::string& value);
  // Element start + k := values[k] while both have elements; a negative start
  // skips that many values and begins at element 0. False only when this
  // scope has no such variable.
  bool SetNumberArray(std::string_view name, int64_t start, const std::vector<FixedPoint>& values);

  const HVarRecord* Find(uint32_t key) const;
  HVarRecord* Find(uint32_t key);
  const std::vector<HVarRecord>& Records() const { return records_; }

 private:
  std::vector<HVarRecord> records_;
  ElementTally elements_;
};

class HVar : public VariableStore {
 public:
  HVar() = default;
  HVar(const HVar&) = delete;
  HVar& operator=(const HVar&) = delete;

  // Creates the wide and game scopes and defines the system variables in the
  // game scope; nothing when they exist already. The interpreter's store calls
  // it, a cell's store never does.
  void DefineSystemVariables();
  bool HasSystemScopes() const { return wide_.has_value() || game_.has_value(); }

  void CreateScope();
  // Pops the current local scope.
  void DestroyScope();
  void DestroyAllScopes();
  // Removes every variable of the current local scope.
  void Clear();
  size_t LocalScopeCount() const { return locals_.size(); }
  // The wide and the game scope, or null while they do not exist.
  const HScope* WideScope() const { return wide_ ? &*wide_ : nullptr; }
  const HScope* GameScope() const { return game_ ? &*game_ : nullptr; }

  // Declarations in the current local, the wide and the game scope.
  void Define(std::string_view name, int64_t count);
  void DefineWide(std::string_view name, int64_t count);
  void DefineGame(std::string_view name, int64_t count);

  FixedPoint GetNumber(const VariableReference& ref) override;
  std::string GetString(const VariableReference& ref) override;
  void SetNumber(const VariableReference& ref, FixedPoint value) override;
  void SetString(const VariableReference& ref, const std::string& value) override;
  // Writes values into the first scope in lookup order that has the variable,
  // from the referenced element on (see HScope::SetNumberArray); no index box.
  void SetNumberArray(const VariableReference& ref, const std::vector<FixedPoint>& values);

 private:
  // The scopes searched, in lookup order.
  std::vector<HScope*> LookupOrder();
  // Writes the local time into the seven date and time variables.
  void RefreshDateTime();

  std::optional<HScope> wide_;
  std::optional<HScope> game_;
  std::vector<HScope> locals_;
};

// True when the value's tag begins with "n" or "$": for an evaluated value
// (tag "n" or a quote), whether it is a number.
bool IsNumericValue(const VariableReference& value);

}  // namespace hestrel
