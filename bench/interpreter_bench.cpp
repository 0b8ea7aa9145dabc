// The script interpreter stepping through a 10,000-iteration arithmetic loop
// (labels, conditions, assignments), frame after frame until the script
// ends, reported as script lines run per second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_files.h"
#include "core/game_system.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/interpreter.h"

namespace {

constexpr int kIterations = 10000;

const char kLoop[] =
    "@CDF #i,#s,#t\r\n"
    ":LOP\r\n"
    "@CFM #i=#i+1\r\n"
    "@CFM #s=#s+#i*2\r\n"
    "@CIF #i%3==0,\":SKP\"\r\n"
    "@CFM #t=#t+1\r\n"
    ":SKP\r\n"
    "@CIF #i<10000,\":LOP\"\r\n"
    "@CED\r\n";

// The lines the loop runs: four each time round, five when #t is counted,
// and the first and the last line.
int64_t LinesRun() {
  int64_t lines = 2;
  for (int i = 1; i <= kIterations; ++i) lines += i % 3 == 0 ? 4 : 5;
  return lines;
}

const std::string& LoopName() {
  static const std::string name = hestrel::bench::WriteTempFile("loop.hsn", kLoop);
  return name;
}

void BM_InterpreterArithmeticLoop(benchmark::State& state) {
  hestrel::platform::ScopedPlatform platform(hestrel::platform::headless::MakeHeadless());
  hestrel::HGameSystem system;
  hestrel::HGameSystem* const saved = hestrel::g_system;
  hestrel::g_system = &system;
  system.BuildCommandSignatureTable();
  const std::string& name = LoopName();
  int64_t frames = 0;
  for (auto _ : state) {
    hestrel::ScriptInterpreter script;
    script.SubLoad(name);
    while (script.Step()) ++frames;
    if (script.Variables().GetNumber({"#i__", 0}) != int64_t{kIterations} * hestrel::kFixedOne)
      state.SkipWithError("the loop did not run to its end");
  }
  hestrel::g_system = saved;
  state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations() * LinesRun()),
                                               benchmark::Counter::kIsRate);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_InterpreterArithmeticLoop)->Unit(benchmark::kMillisecond);

}  // namespace
