// Test doubles for the script reader and the evaluator: a minimal variable
// store that logs every variable access in order, and an already-read-line
// registry that logs registrations.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "script/passed_lines.h"
#include "script/variable_store.h"

namespace hestrel::test_tools {

// Variables are keyed by their whole tag. Every access of a variable is
// logged as "get #a__[1]", "set $s__[0]"; a wrong kind logs "mismatch", a
// missing variable or element "undeclared".
class FakeStore : public VariableStore {
 public:
  std::map<std::string, std::vector<FixedPoint>> numbers;
  std::map<std::string, std::vector<std::string>> strings;
  std::vector<std::string> log;

  FixedPoint GetNumber(const VariableReference& ref) override {
    if (ref.IsNumber()) return ref.number;
    Note("get", ref);
    FixedPoint* slot = Find(numbers, ref, '#');
    return slot ? *slot : 0;
  }
  std::string GetString(const VariableReference& ref) override {
    if (ref.IsString()) return std::string(ref.Text());
    Note("get", ref);
    std::string* slot = Find(strings, ref, '$');
    return slot ? *slot : std::string();
  }
  void SetNumber(const VariableReference& ref, FixedPoint value) override {
    Note("set", ref);
    if (FixedPoint* slot = Find(numbers, ref, '#')) *slot = value;
  }
  void SetString(const VariableReference& ref, const std::string& value) override {
    Note("set", ref);
    if (std::string* slot = Find(strings, ref, '$')) *slot = value;
  }

 private:
  void Note(const char* what, const VariableReference& ref) {
    log.push_back(std::string(what) + " " + ref.tag + "[" +
                  std::to_string(FixedToInt(ref.number)) + "]");
  }
  template <class T>
  T* Find(std::map<std::string, std::vector<T>>& table, const VariableReference& ref, char kind) {
    if (ref.Kind() != kind) {
      log.push_back("mismatch");
      return nullptr;
    }
    auto it = table.find(ref.tag);
    const int64_t i = FixedToInt(ref.number);
    if (it == table.end() || i < 0 || i >= static_cast<int64_t>(it->second.size())) {
      log.push_back("undeclared");
      return nullptr;
    }
    return &it->second[static_cast<size_t>(i)];
  }
};

// Hands out file indexes from 0 and keeps one bit per line; installed for
// the lifetime of the object.
class FakePassedLines : public PassedLineRegistry {
 public:
  FakePassedLines() : previous_(InstallPassedLineRegistry(this)) {}
  ~FakePassedLines() override { InstallPassedLineRegistry(previous_); }

  std::vector<std::pair<std::string, int32_t>> registered;

  int32_t Register(const std::string& path, int32_t lineCount) override {
    registered.emplace_back(path, lineCount);
    return static_cast<int32_t>(registered.size() - 1);
  }
  bool IsPassed(int32_t file, int32_t line) override { return passed_.count({file, line}) > 0; }
  void SetPassed(int32_t file, int32_t line) override { passed_.insert({file, line}); }

 private:
  PassedLineRegistry* previous_;
  std::set<std::pair<int32_t, int32_t>> passed_;
};

}  // namespace hestrel::test_tools
