// Shift-JIS conversion of a long text, as the text engine does per message.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/sjis.h"

namespace {

std::string LongText() {
  // "あいうえお漢字テキスト" and ASCII, repeated.
  const std::string piece =
      "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x8a\xbf\x8e\x9a\x83\x65\x83\x4c\x83\x58\x83\x67"
      " text 0123456789 ";
  std::string s;
  while (s.size() < 64 * 1024) s += piece;
  return s;
}

void BM_SjisToUtf32(benchmark::State& state) {
  const std::string text = LongText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(hestrel::platform::SjisToUtf32(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_SjisToUtf32);

}  // namespace
