// The script-file reader on arbitrary file images and line tables: every
// line it keeps must come back the same from GetLine and from the fetch
// runs, labels must point inside the file, and reading every key of the
// input to its end must stay inside the definitions.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "script/expression.h"
#include "script/script_file.h"
#include "script/text_utils.h"

namespace {

using namespace hestrel;
using fuzz::Check;
using fuzz::SilentBox;

// The lines of the input split at CR LF, cut at a NUL, as keys and labels
// to look up.
std::vector<std::string> RawLines(std::string_view bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size() && out.size() < 256) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(start, end - start));
    line.resize(std::string_view(line.c_str()).size());
    out.push_back(std::move(line));
    start = end + 2;
  }
  return out;
}

void Exercise(HScriptFile& f, const std::vector<std::string>& raw) {
  const int32_t count = f.GetLineCount();
  std::string line, want;
  int32_t fetched = 0;
  bool read = false;
  for (int run = 0; run < 1000 && !f.IsFinished(); ++run) {
    int32_t inRun = 0;
    while (f.FetchNextLine(line, &read)) {
      Check(f.GetLine(fetched, want) == !want.empty());
      Check(line == want);
      ++fetched;
      Check(++inRun <= HScriptFile::kLinesPerRun);
    }
  }
  Check(fetched == count);
  Check(f.PeekNextLineStart() == '\0');

  for (const std::string& text : raw) {
    if (text.empty()) continue;
    if (text[0] == ':') {
      const int32_t at = f.FindLabel(text);
      Check(at >= -1 && at <= count);
      f.JumpToLabel(text);
      f.FetchNextLine(line, &read);
    } else if (text[0] == '#' || text[0] == '$') {
      const std::string key = text.substr(0, text.find('='));
      f.SelectKey(key);
      FixedPoint numbers[3];
      std::string strings[2];
      for (int k = 0; k < 100000; ++k) {
        const int32_t r = text[0] == '#' ? f.ReadNumbers(numbers) : f.ReadStrings(strings);
        if (r != 0) break;
      }
      FixedPoint v;
      std::string s;
      f.GetNumber(key, v, 0);
      f.GetString(key, s, "");
      f.NextNumber(v, 0);
      f.NextString(s, "");
    }
    uint32_t colour = 0;
    int32_t number = 0;
    ParseHexRGB(text.c_str(), colour);
    ParseHexColorRef(text.c_str(), colour);
    ParseDecimalInt(text.c_str(), number);
    GetFolderPart(text);
    GetLowerExtension(text);
    StripExtension(text);
    UnquoteString(text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    auto p = std::make_unique<platform::Platform>();
    p->messageBox = std::make_unique<SilentBox>();
    platform::Install(std::move(p));
    return true;
  }();
  (void)installed;

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> raw = RawLines(bytes);

  HScriptFile file;
  file.LoadFromMemory("fuzz\\input.txt", bytes);
  Exercise(file, raw);

  // The same text as a table of lines split at LF.
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= bytes.size() && pieces.size() < 512;) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    pieces.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> table;
  for (const std::string& p : pieces) table.push_back(p.c_str());
  HScriptFile fromLines;
  fromLines.LoadFromLines(table, "hsn");
  Exercise(fromLines, raw);
  return 0;
}
