// The reader of data-table files: game data that scripts and maps read in
// bulk. A data-table file is an ordinary definition file with these keys:
//  - "#DT0" to "#DT4": number tables 0 to 4; "$DT5" to "$DT9": string
//    tables 5 to 9, read value by value;
//  - "$DVL": the characters of the character table, the first character of
//    each string; "#DVN": the value of each of those characters, in order;
//  - lines beginning with ">": the rows of a character grid, whose characters
//    are translated into numbers through the character table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/value.h"

namespace hestrel {

class HScriptFile;

class HDataTableFile {
 public:
  // The bytes of a grid line that are translated, the ">" included; the rest
  // of a longer line is ignored.
  static constexpr size_t kMaxGridLine = 999;

  HDataTableFile();
  ~HDataTableFile();
  HDataTableFile(const HDataTableFile&) = delete;
  HDataTableFile& operator=(const HDataTableFile&) = delete;

  // Loads the file unless it is the one loaded last, then selects table
  // 0..9 for reading from its first value. Any other table number selects
  // nothing and leaves the previous selection.
  void SelectTable(const std::string& name, int table);
  // The next value of the selected table: false, with 0 or the empty string,
  // when none is left.
  bool NextNumber(FixedPoint& out);
  bool NextString(std::string& out);
  // Loads the file unless it is the one loaded last and translates its grid
  // rows, row after row, into out (emptied first). A character missing from
  // the character table is logged and skipped.
  void TranslateArray(const std::string& name, std::vector<FixedPoint>& out);

 private:
  // Loads name unless it is the name loaded last. A name that failed to load
  // is remembered too: the reader then stays empty until another name comes.
  void LoadIfNeeded(const std::string& name);

  std::unique_ptr<HScriptFile> file_;
  std::string loaded_name_;
};

}  // namespace hestrel
