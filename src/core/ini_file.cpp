#include "core/ini_file.h"

#include "core/texts.h"
#include "datafile/datafile.h"
#include "platform/app/errlog.h"
#include "platform/fs/file.h"
#include "script/num_convert.h"

namespace hestrel {
namespace {

// A line holds the key when it has "=" and the text before its first "=" is
// the whole key; then eq is the place of that "=".
bool LineHasKey(const std::string& line, const std::string& key, size_t& eq) {
  eq = line.find('=');
  return eq != std::string::npos && eq == key.size() && line.compare(0, eq, key) == 0;
}

}  // namespace

bool HIniFile::Load(const std::string& path, Lines& lines) {
  if (path.empty()) {
    platform::ErrorLog::Out(kIniNoFileName);
    return false;
  }
  CDataFile file;
  if (file.Read(path) != 0) return false;
  // Lines are kept whole: a hand-made line longer than any buffer survives a
  // rewrite, and the lines after it are not lost.
  std::string line;
  while (file.ReadLine(line) == 0) lines.push_back(line);
  return true;
}

bool HIniFile::Save(const std::string& path, const Lines& lines) {
  if (path.empty()) return false;
  // The file is replaced whole, so a crash while writing never loses the
  // settings; it is not synced to the disk, since scripts write it often.
  platform::fs::FileReplacement file;
  if (!file.Begin(path, "w", false)) return false;
  for (const std::string& line : lines) {
    if (file.Write(line.data(), line.size()) != line.size() || file.Write("\n", 1) != 1)
      return false;
  }
  return file.Commit();
}

int HIniFile::FindKey(const Lines& lines, const std::string& key, std::string& value) {
  size_t eq = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!LineHasKey(lines[i], key, eq)) continue;
    value = lines[i].substr(eq + 1);
    return static_cast<int>(i);
  }
  return -1;
}

bool HIniFile::ReadNumber(const std::string& path, const std::string& key, FixedPoint& value) {
  Lines lines;
  std::string text;
  if (!Load(path, lines) || FindKey(lines, key, text) < 0) return false;
  value = ParseFixedPoint(text);
  return true;
}

bool HIniFile::ReadString(const std::string& path, const std::string& key, std::string& value) {
  Lines lines;
  std::string text;
  if (!Load(path, lines) || FindKey(lines, key, text) < 0) return false;
  value = text;
  return true;
}

void HIniFile::WriteString(const std::string& path, const std::string& key,
                           const std::string& value) {
  // A key with "=" could never be found again, and CR or LF would split the
  // line in two.
  if (key.find_first_of("=\r\n") != std::string::npos) {
    platform::ErrorLog::Out("HIniFile::WriteString " + key.substr(0, key.find_first_of("\r\n")));
    return;
  }
  Lines lines;
  Load(path, lines);  // a missing file gives an empty list
  std::string old;
  const int at = FindKey(lines, key, old);
  // The value ends at its first LF, as it reads back; a lone CR round-trips.
  const std::string line = key + "=" + value.substr(0, value.find('\n'));
  if (at >= 0) {
    lines[at] = line;
  } else {
    lines.push_back(line);
  }
  Save(path, lines);
}

void HIniFile::WriteNumber(const std::string& path, const std::string& key, FixedPoint value) {
  // The default format with the minus sign, so negative numbers read back.
  HNumConvert format;
  format.SetFormat("M");
  WriteString(path, key, format.DoubleToStr(value));
}

void HIniFile::RemoveKey(const std::string& path, const std::string& key) {
  Lines lines;
  if (!Load(path, lines)) return;
  Lines kept;
  size_t eq = 0;
  for (const std::string& line : lines) {
    if (!LineHasKey(line, key, eq)) kept.push_back(line);
  }
  Save(path, kept);
}

void HIniFile::WriteNumberOrRemove(const std::string& path, const std::string& key,
                                   FixedPoint value, FixedPoint defaultValue) {
  if (value == defaultValue) {
    RemoveKey(path, key);
  } else {
    WriteNumber(path, key, value);
  }
}

void HIniFile::WriteStringOrRemove(const std::string& path, const std::string& key,
                                   const std::string& value, const std::string& defaultValue) {
  if (value == defaultValue) {
    RemoveKey(path, key);
  } else {
    WriteString(path, key, value);
  }
}

}  // namespace hestrel
