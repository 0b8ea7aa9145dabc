// The script-file reader: a generated 20,000-line script loaded and parsed
// through HScriptFile, beside reading the same file through the data-file
// object and splitting it at CR LF with memchr; and the evaluation of a
// typical arithmetic argument, as evaluations per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "datafile/datafile.h"
#include "script/command_line.h"
#include "script/script_file.h"
#include "script/variable_store.h"

namespace {

using hestrel::FixedPoint;
using hestrel::VariableReference;

// 20,000 lines as a game script has them: commands, message text (Shift-JIS),
// labels, comments and a few definitions.
std::string GeneratedScript() {
  static const char* const kLines[] = {
      "@CWT 500",
      "@CIF #a[1]>=10,\":L%d\"",
      "\x82\xB1\x82\xEA\x82\xCD\x83\x65\x83\x58\x83\x67\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81"
      "\x42\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8",  // これはテストの文章です。あいうえお
      "@LLD 3,\"bg\\scene%d.bmp\"",
      ":L%d",
      "; comment %d",
      "@CFM #a[1]=#a[1]+1,$s=\"name\"",
      "#DEF=%d,2.5,-3",
      "@SML \"bgm\\track%d.ogg\"",
      "$STR=\"text %d\",\"more\"",
  };
  std::string out;
  char line[256];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, kLines[i % 10], i);
    out += line;
    out += "\r\n";
  }
  return out;
}

const std::string& ScriptName() {
  static const std::string name = hestrel::bench::WriteTempFile("bench.hsn", GeneratedScript());
  return name;
}

void BM_ScriptFileLoad20000Lines(benchmark::State& state) {
  const std::string& name = ScriptName();
  size_t bytes = 0;
  for (auto _ : state) {
    hestrel::HScriptFile f;
    if (!f.Load(name)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.GetLineCount());
    if (f.GetLineCount() != 12000) state.SkipWithError("wrong line count");
  }
  hestrel::CDataFile probe;
  if (probe.Read(name) == 0) bytes = probe.GetSize();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScriptFileLoad20000Lines)->Unit(benchmark::kMicrosecond);

// The floor: the same read, and the lines found with memchr.
void BM_ReadAndSplit20000Lines(benchmark::State& state) {
  const std::string& name = ScriptName();
  size_t bytes = 0;
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    hestrel::CDataFile f;
    if (f.Read(name) != 0) state.SkipWithError("read failed");
    const char* p = reinterpret_cast<const char*>(f.GetMemory());
    const char* const end = p + f.GetSize();
    bytes = f.GetSize();
    lines.clear();
    while (p < end) {
      const char* q = p;
      const char* lineEnd = end;
      while (const char* lf = static_cast<const char*>(std::memchr(q, '\n', end - q))) {
        if (lf > p && lf[-1] == '\r') {
          lineEnd = lf - 1;
          break;
        }
        q = lf + 1;
      }
      lines.emplace_back(p, lineEnd - p);
      p = lineEnd == end ? end : lineEnd + 2;
    }
    benchmark::DoNotOptimize(lines.data());
    if (lines.size() != 20000) state.SkipWithError("wrong line count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadAndSplit20000Lines)->Unit(benchmark::kMicrosecond);

// A store with one numeric array, as the evaluator reaches variables.
class BenchStore : public hestrel::VariableStore {
 public:
  FixedPoint GetNumber(const VariableReference& ref) override {
    if (ref.IsNumber()) return ref.number;
    const int64_t i = hestrel::FixedToInt(ref.number);
    return i >= 0 && i < 4 ? values_[i] : 0;
  }
  std::string GetString(const VariableReference& ref) override {
    return std::string(ref.Text());
  }
  void SetNumber(const VariableReference& ref, FixedPoint value) override {
    const int64_t i = hestrel::FixedToInt(ref.number);
    if (i >= 0 && i < 4) values_[i] = value;
  }
  void SetString(const VariableReference&, const std::string&) override {}

 private:
  FixedPoint values_[4] = {0, 300000000, 0, 0};
};

// About ten tokens: "(", #a, index, "(", 1, ")", "*", "(", 3, "+", 4, ")",
// "-", 10, "/", 4, ")".
void BM_EvaluateArgument(benchmark::State& state) {
  BenchStore store;
  const std::string text = "#a[1]*(3+4)-10/4";
  VariableReference v;
  for (auto _ : state) {
    hestrel::ScanArgument(v, text.c_str(), store, false, text);
    benchmark::DoNotOptimize(v.number);
  }
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateArgument);

}  // namespace
