// The command-line parser, the evaluator and the two formatters on arbitrary
// text: no input may crash them, read outside the line or wrap a number
// through undefined behaviour, and a formatted text stays within the widths
// a format can ask for.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "script/command_line.h"
#include "script/command_table.h"
#include "script/expression.h"
#include "script/fake_store.h"
#include "script/num_convert.h"
#include "script/str_convert.h"

namespace {

using namespace hestrel;
using fuzz::Check;
using fuzz::SilentBox;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CommandSignatureTable* table = [] {
    auto p = std::make_unique<platform::Platform>();
    p->messageBox = std::make_unique<SilentBox>();
    platform::Install(std::move(p));
    auto* t = new CommandSignatureTable;
    t->Build();
    return t;
  }();

  const std::string text(reinterpret_cast<const char*>(data), size);
  test_tools::FakeStore store;
  store.numbers = {{"#a__", {0, 1, 2}}, {"#b__", {std::numeric_limits<int64_t>::min()}}};
  store.strings = {{"$s__", {"x", ""}}};

  // As a command line, and with "@" and a known command put before it.
  int32_t index = -1;
  std::deque<VariableReference> args;
  ParseCommandLine(text, index, args, store, *table);
  Check(index >= -1 && index < CommandSignatureTable::kSize);
  ParseCommandLine("@CFM " + text, index, args, store, *table);
  ParseCommandLine("@FDN " + text, index, args, store, *table);

  // As one argument in both modes; the scan ends inside the text.
  const char* begin = text.c_str();
  const char* end = begin + std::string_view(begin).size();
  VariableReference value;
  for (bool reference : {false, true}) {
    for (const char* p = begin; p < end;) {
      const char* next = ScanArgument(value, p, store, reference, text);
      Check(next > p && next <= end);
      p = next;
    }
  }
  UnquoteString(text);

  // As formats.
  HNumConvert numbers;
  numbers.SetFormat(text);
  for (FixedPoint v : {FixedPoint{0}, FixedPoint{-1}, kFixedOne * 12345, FixedPoint{99999999},
                       std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
    Check(numbers.DoubleToStr(v).size() <= 64);
  }
  HStrConvert strings;
  strings.SetFormat(text);
  const std::string formatted = strings.StrToStr(text);
  Check(formatted.size() <= std::max<size_t>(2 * text.size(), HStrConvert::kMaxTotalWidth) + 1);
  return 0;
}
