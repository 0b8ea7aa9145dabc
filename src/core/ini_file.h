// The settings file: lines of a key, "=" and a value, ended by CR LF. No
// object stays in memory: every operation loads the whole file into a list of
// lines, works on it and, when it changes something, writes it all back.
#pragma once

#include <string>
#include <vector>

#include "script/value.h"

namespace hestrel {

class HIniFile {
 public:
  using Lines = std::vector<std::string>;

  // True and the value when a line has the key; otherwise false and the out
  // value untouched. Numbers are read with the fixed-point scanner.
  static bool ReadNumber(const std::string& path, const std::string& key, FixedPoint& value);
  static bool ReadString(const std::string& path, const std::string& key, std::string& value);
  // Sets the key's first line in place, or appends one, and writes the file.
  // Numbers are written in the number formatter's default format with the
  // minus sign. Keys holding "=", CR or LF are refused (logged); a value ends
  // at its first LF.
  static void WriteNumber(const std::string& path, const std::string& key, FixedPoint value);
  static void WriteString(const std::string& path, const std::string& key,
                          const std::string& value);
  // Removes every line of the key and writes the file.
  static void RemoveKey(const std::string& path, const std::string& key);
  static void WriteNumberOrRemove(const std::string& path, const std::string& key,
                                  FixedPoint value, FixedPoint defaultValue);
  static void WriteStringOrRemove(const std::string& path, const std::string& key,
                                  const std::string& value, const std::string& defaultValue);

  // Loads the file into lines (kept whole, however long). False for an empty
  // path (logged) or a file that cannot be read.
  static bool Load(const std::string& path, Lines& lines);
  // Writes the lines as the whole file in text mode (LF stored as CR LF),
  // replacing the old file only once the new one is complete. Nothing is
  // written for an empty path or a file that cannot be replaced.
  static bool Save(const std::string& path, const Lines& lines);
  // The first line whose text before its first "=" is the key: its index and
  // the text after the "=", or -1.
  static int FindKey(const Lines& lines, const std::string& key, std::string& value);
};

}  // namespace hestrel
