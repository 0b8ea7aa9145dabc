#include "script/data_table.h"

#include <string_view>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "script/script_file.h"

namespace hestrel {

HDataTableFile::HDataTableFile() : file_(std::make_unique<HScriptFile>()) {}

HDataTableFile::~HDataTableFile() = default;

void HDataTableFile::LoadIfNeeded(const std::string& name) {
  if (name == loaded_name_) return;
  file_->Load(name);  // on failure the reader is empty: every read finds nothing
  loaded_name_ = name;
}

void HDataTableFile::SelectTable(const std::string& name, int table) {
  LoadIfNeeded(name);
  if (table < 0 || table > 9) return;
  const char key[] = {table < 5 ? '#' : '$', 'D', 'T', static_cast<char>('0' + table)};
  file_->SelectKey(std::string_view(key, sizeof key));
}

bool HDataTableFile::NextNumber(FixedPoint& out) { return file_->NextNumber(out, 0); }

bool HDataTableFile::NextString(std::string& out) { return file_->NextString(out, ""); }

void HDataTableFile::TranslateArray(const std::string& name, std::vector<FixedPoint>& out) {
  LoadIfNeeded(name);
  out.clear();

  // The character table: the first character of each "$DVL" string (a lead
  // byte keeps its trail byte), valued by "#DVN" in order. An empty string
  // still takes its place in the order but never matches.
  struct Entry {
    std::string character;
    FixedPoint value = 0;
  };
  std::vector<Entry> entries;
  file_->SelectKey("$DVL");
  std::string text;
  while (file_->NextString(text, "")) {
    entries.push_back({text.substr(0, platform::CharLength(text, 0)), 0});
  }
  file_->SelectKey("#DVN");
  FixedPoint value = 0;
  for (Entry& e : entries) {
    if (!file_->NextNumber(value, 0)) break;
    e.value = value;
  }

  std::string line;
  for (int32_t n = 0; n < file_->GetLineCount(); ++n) {
    file_->GetLine(n, line);
    if (line.empty() || line[0] != '>') continue;
    const std::string_view row = std::string_view(line).substr(0, kMaxGridLine);
    // CharLength keeps a lead byte cut off from its trail byte at the end of
    // the row as one byte, so the walk never steps past the row.
    for (size_t i = 1; i < row.size();) {
      const size_t length = platform::CharLength(row, i);
      const std::string_view character = row.substr(i, length);
      i += length;
      const Entry* match = nullptr;
      for (const Entry& e : entries) {
        if (e.character == character) {
          match = &e;
          break;
        }
      }
      if (match != nullptr) {
        out.push_back(match->value);
      } else {
        platform::ErrorLog::Out(name + kUnknownGridCharacter);
      }
    }
  }
}

}  // namespace hestrel
