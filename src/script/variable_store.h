// What the command-line parser and the expression evaluator need of a
// variable store: reading and writing the element that a reference names.
// The script's store and each animated cell's store implement it; errors
// (a wrong kind, an undeclared name, an index out of range) are the store's
// to report, after which a read gives 0 or the empty string and a write does
// nothing.
#pragma once

#include <string>

#include "script/value.h"

namespace hestrel {

class VariableStore {
 public:
  virtual ~VariableStore() = default;

  // A number token gives its number, a "#" reference its element.
  virtual FixedPoint GetNumber(const VariableReference& ref) = 0;
  // A string token gives its text, a "$" reference its element.
  virtual std::string GetString(const VariableReference& ref) = 0;
  // The reference must name a numeric (string) variable.
  virtual void SetNumber(const VariableReference& ref, FixedPoint value) = 0;
  virtual void SetString(const VariableReference& ref, const std::string& value) = 0;
};

}  // namespace hestrel
