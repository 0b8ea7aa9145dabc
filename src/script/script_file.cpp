/*
 * Parses a script into runnable lines, labels and keyed values, then steps through the lines with
 * one cursor. The loaders drop the old contents and pass each line to AddLine, which sorts it by
 * its first character. Lines are kept as offsets into one text and labels as line indexes, so a
 * jump only moves the cursor. Key lookups share a selected key and a search position: SelectKey
 * sets both, and NextNumber and NextString go on from there.
 */
#include "script/script_file.h"

#include <cstring>

#include "core/save_record.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "platform/app/errlog.h"
#include "platform/fs/engine_name.h"
#include "script/command_line.h"
#include "script/passed_lines.h"
#include "script/text_utils.h"

namespace hestrel {

namespace {

// The first four bytes of a text as one key; a shorter text is padded with
// NUL bytes.
uint32_t KeyOf(const char* text, size_t length) {
  // Only the first four bytes count, the leading mark included: ":start" and ":stage" both become
  // the key of ":sta" and cannot be told apart.
  uint32_t key = 0;
  for (size_t i = 0; i < 4 && i < length; ++i) {
    key |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return key;
}

// A text up to its first NUL, as a C string would be.
std::string_view UpToNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

uint32_t KeyOf(std::string_view text) {
  text = UpToNul(text);
  return KeyOf(text.data(), text.size());
}

}  // namespace

// ---- ScriptPosition ----

bool ScriptPosition::Write(platform::ByteStream& out) const {
  if (!WriteStringRecord(path, out)) return false;
  const uint32_t v = static_cast<uint32_t>(line);
  // The bytes are taken out by shifts, so the record is little-endian on any machine.
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return out.Write(bytes, 4) == 4;
}

bool ScriptPosition::Read(platform::ByteStream& in) {
  if (!ReadStringRecord(path, in)) return false;
  uint8_t bytes[4];
  // By now path has been replaced; a failure here leaves line at its old value.
  if (in.Read(bytes, 4) != 4) return false;
  line = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                              uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
  return true;
}

// ---- Loading ----

HScriptFile::HScriptFile() = default;
HScriptFile::~HScriptFile() = default;

bool HScriptFile::Load(const std::string& path) {
  Clear();
  CDataFile file;
  // The old script is already gone when the read fails, so the object is then left without lines.
  if (file.Read(path) != 0) return false;
  const bool ok = LoadFromMemory(
      path, std::string_view(reinterpret_cast<const char*>(file.GetMemory()), file.GetSize()));
  file.Close();  // the image is not needed once the file is parsed
  return ok;
}

bool HScriptFile::LoadFromMemory(const std::string& path, std::string_view bytes) {
  // path and bytes must not refer to this object's own strings, which are emptied here before they
  // are used.
  Clear();
  ParseImage(bytes.data(), bytes.size());
  path_ = path;
  extension_ = GetLowerExtension(path);
  folder_ = GetFolderPart(path);
  // Registered only after the parse, because the registry needs the line count. That count covers
  // runnable lines alone, so comments, labels and definitions have no mark.
  if (extension_ == "hsn") {
    if (PassedLineRegistry* registry = CurrentPassedLineRegistry()) {
      passed_index_ = registry->Register(path_, GetLineCount());
    }
  }
  return true;
}

bool HScriptFile::LoadFromLines(std::span<const char* const> lines, const std::string& name) {
  Clear();
  ParseTable(lines);
  // A table is not registered for read marks, even when its name is "hsn": passed_index_ stays -1
  // from Clear.
  path_ = "__dummy__." + name;
  extension_ = name;
  platform::LowerAscii(extension_);
  folder_.clear();
  return true;
}

void HScriptFile::Clear() {
  FreeLines();
  Reset();
}

void HScriptFile::FreeLines() {
  text_.clear();
  text_.shrink_to_fit();
  lines_.clear();
  strings_.clear();
  passed_index_ = -1;
}

void HScriptFile::Reset() {
  keys_.clear();
  value_index_.clear();
  numbers_.clear();
  strings_.clear();
  text_.clear();
  lines_.clear();
  labels_.clear();
  path_.clear();
  extension_.clear();
  folder_.clear();
  search_position_ = 0;
  selected_key_ = 0;
  selected_kind_ = '#';
  passed_index_ = -1;
}

void HScriptFile::ParseImage(const char* data, size_t size) {
  // Script lines are kept as places in one copy of the image.
  text_.assign(data, size);
  // p walks text_ itself, and AddLine derives offsets from the same buffer, so text_ must not
  // change during the loop.
  const char* p = text_.data();
  const char* const end = p + size;
  // Most files hold no NUL byte; only then must each line be cut at one.
  const bool hasNul = size > 0 && std::memchr(p, '\0', size) != nullptr;
  while (p < end) {
    // A line ends at CR LF; a lone CR or LF belongs to the line.
    const char* lineEnd = end;
    const char* next = end;
    for (const char* q = p; q < end;) {
      const char* lf = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
      if (!lf) break;
      // The test against p keeps the look back inside the current line. "a", LF, "b", CR LF, "c"
      // gives two lines, the first with the LF inside it.
      if (lf > p && lf[-1] == '\r') {
        lineEnd = lf - 1;
        next = lf + 1;
        break;
      }
      q = lf + 1;
    }
    const size_t length = static_cast<size_t>(lineEnd - p);
    // The length is measured before the cut at a NUL, so bytes after the NUL count towards the
    // limit.
    if (length > kMaxFileLine) break;  // this line and every later one are dropped
    const char* nul = hasNul ? static_cast<const char*>(std::memchr(p, '\0', length)) : nullptr;
    AddLine(p, nul ? static_cast<size_t>(nul - p) : length);
    p = next;
  }
  FinishParse();
}

void HScriptFile::ParseTable(std::span<const char* const> lines) {
  for (const char* line : lines) {
    // A null pointer ends the table early, as does a line that is too long.
    if (!line) break;
    const size_t length = std::strlen(line);
    if (length > kMaxTableLine) break;
    const size_t begin = text_.size();
    text_.append(line, length);
    // The address is taken after the append, which may have moved the buffer; earlier lines
    // survive the move because they are offsets.
    AddLine(text_.data() + begin, length);
  }
  FinishParse();
}

void HScriptFile::FinishParse() {
  // run_count_ is left alone, so lines fetched before a load still count towards kLinesPerRun.
  cursor_ = 0;
  yield_ = false;
  finished_ = false;
}

void HScriptFile::AddLine(const char* text, size_t length) {
  if (length == 0 || text[0] == ';') return;
  switch (text[0]) {
    case '#':
    case '$':
      AddDefinition(text, length);
      return;
    case ':':
      // A label takes no line of its own: it holds the index of the next runnable line, or the
      // line count when none follows, where a fetch ends the script.
      labels_.push_back({KeyOf(text, length), GetLineCount()});
      return;
    default:
      lines_.push_back(
          {static_cast<uint32_t>(text - text_.data()), static_cast<uint32_t>(length)});
  }
}

void HScriptFile::AddDefinition(const char* text, size_t length) {
  const char* const end = text + length;
  const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
  if (!equals) {
    platform::ErrorLog::Out(kNoEqualsLine);
    return;
  }
  const uint32_t key = KeyOf(text, static_cast<size_t>(equals - text));
  const char* p = equals + 1;
  // Each value becomes an entry under the same key: "#pos=10,20" adds two entries for "#pos". A
  // trailing comma adds one more.
  for (;;) {
    keys_.push_back(key);
    if (text[0] == '#') {
      FixedPoint v = 0;
      p = ScanFixedPoint(p, end, v);
      // value_index_ runs parallel to keys_ and points into numbers_ or strings_, depending on the
      // mark that starts the key.
      value_index_.push_back(static_cast<int32_t>(numbers_.size()));
      numbers_.push_back(v);
    } else {
      std::string s;
      p = ParseQuotedValue(p, end, s);
      value_index_.push_back(static_cast<int32_t>(strings_.size()));
      strings_.push_back(std::move(s));
    }
    if (p >= end || *p != ',') break;
    ++p;
  }
}

// ---- Lines ----

std::string_view HScriptFile::LineAt(int32_t n) const {
  if (n < 0 || n >= GetLineCount()) return {};
  const LineSpan& line = lines_[static_cast<size_t>(n)];
  return std::string_view(text_).substr(line.begin, line.length);
}

bool HScriptFile::FetchNextLine(std::string& line, bool* wasRead) {
  arguments_.clear();
  ++run_count_;
  // False can mean a pause as well as the end. After kLinesPerRun lines the next call is refused
  // once with the cursor unmoved, and the call after it carries on.
  if (finished_ || yield_ || run_count_ > kLinesPerRun) {
    run_count_ = 0;
    yield_ = false;
    return false;
  }
  if (cursor_ >= GetLineCount()) {
    finished_ = true;
    return false;
  }
  line.assign(LineAt(cursor_));
  if (wasRead) {
    *wasRead = false;
    PassedLineRegistry* registry = CurrentPassedLineRegistry();
    // The test must come before the mark, or every line would seem read. A cursor of -1, left by a
    // jump to an unknown label, gives an empty line that is neither tested nor marked.
    if (passed_index_ >= 0 && cursor_ >= 0 && registry) {
      *wasRead = registry->IsPassed(passed_index_, cursor_);
      registry->SetPassed(passed_index_, cursor_);
    }
  }
  ++cursor_;
  return true;
}

bool HScriptFile::GetLine(int32_t n, std::string& out) const {
  out.assign(LineAt(n));
  // Empty lines are not stored, so false means that n is out of range.
  return !out.empty();
}

char HScriptFile::PeekNextLineStart() const {
  const std::string_view line = LineAt(cursor_);
  return line.empty() ? '\0' : line[0];
}

bool HScriptFile::ExecuteCommandLine(const std::string& line, VariableStore& store) {
  return ParseCommandLine(line, command_index_, arguments_, store);
}

// ---- Labels ----

int32_t HScriptFile::FindLabel(std::string_view name) const {
  name = UpToNul(name);
  // An empty name stands for the start of the script.
  if (name.empty()) return 0;
  const uint32_t key = KeyOf(name);
  // Searched backwards, so the last of several labels with the same key wins.
  for (size_t i = labels_.size(); i-- > 0;) {
    if (labels_[i].key == key) return labels_[i].line;
  }
  return -1;
}

void HScriptFile::JumpToLabel(std::string_view name) { cursor_ = FindLabel(name); }

// ---- Positions ----

void HScriptFile::TakePosition(ScriptPosition& position) const {
  position.path = path_;
  position.line = cursor_;
}

bool HScriptFile::RestorePosition(const ScriptPosition& position) {
  const bool ok = Load(position.path);
  // Set after Load, whose parse puts the cursor back to 0.
  cursor_ = position.line;
  return ok;
}

// ---- Keys ----

void HScriptFile::SelectKey(std::string_view key) {
  key = UpToNul(key);
  selected_key_ = KeyOf(key);
  selected_kind_ = key.empty() ? '\0' : key[0];
  search_position_ = 0;
}

int32_t HScriptFile::NextEntry() {
  const int32_t count = static_cast<int32_t>(keys_.size());
  for (int32_t i = search_position_ < 0 ? 0 : search_position_; i < count; ++i) {
    if (keys_[static_cast<size_t>(i)] == selected_key_) {
      // The next search starts behind this entry, so repeated calls walk through all values of the
      // key in file order.
      search_position_ = i + 1;
      return i;
    }
  }
  // Once the values run out, further calls fail at once until SelectKey starts again.
  search_position_ = count;
  return -1;
}

bool HScriptFile::NextNumber(FixedPoint& out, FixedPoint defaultValue) {
  const int32_t i = NextEntry();
  out = defaultValue;
  if (i < 0) return false;
  // The result tells whether an entry was used up, not whether it was a number: a "$" key gives
  // the default value and true.
  if (selected_kind_ == '#') {
    const size_t v = static_cast<size_t>(value_index_[static_cast<size_t>(i)]);
    if (v < numbers_.size()) out = numbers_[v];
  }
  return true;
}

bool HScriptFile::NextString(std::string& out, std::string_view defaultValue) {
  const int32_t i = NextEntry();
  if (i >= 0 && selected_kind_ == '$') {
    const size_t v = static_cast<size_t>(value_index_[static_cast<size_t>(i)]);
    if (v < strings_.size()) {
      out = strings_[v];
      return true;
    }
  }
  // Reached both without an entry and with a key of another kind; only the result tells them
  // apart.
  out.assign(defaultValue);
  return i >= 0;
}

bool HScriptFile::GetNumber(std::string_view key, FixedPoint& out, FixedPoint defaultValue) {
  SelectKey(key);
  return NextNumber(out, defaultValue);
}

bool HScriptFile::GetString(std::string_view key, std::string& out,
                            std::string_view defaultValue) {
  SelectKey(key);
  return NextString(out, defaultValue);
}

void HScriptFile::LogValueCount() const {
  std::string message = path_;
  message += kValueCountBefore;
  for (int i = 0; i < 4; ++i) {
    // Unpacks the key lowest byte first, the reverse of KeyOf, and stops at the padding of a short
    // key.
    const char c = static_cast<char>(selected_key_ >> (8 * i) & 0xFF);
    if (c == '\0') break;
    message.push_back(c);
  }
  message += kValueCountAfter;
  platform::ErrorLog::Out(message);
}

int32_t HScriptFile::ReadNumbers(std::span<FixedPoint> out) {
  for (size_t k = 0; k < out.size(); ++k) {
    if (!NextNumber(out[k], 0)) {
      // Returns 0 when all places are filled, 1 when no value was left and -1 when the values ran
      // out partway. Three places read from "#pos=10,20" give -1, with the third set to 0. The
      // caller selects the key first.
      if (k == 0) return 1;
      LogValueCount();
      return -1;
    }
  }
  return 0;
}

int32_t HScriptFile::ReadStrings(std::span<std::string> out) {
  for (size_t k = 0; k < out.size(); ++k) {
    if (!NextString(out[k], "")) {
      if (k == 0) return 1;
      LogValueCount();
      return -1;
    }
  }
  return 0;
}

}  // namespace hestrel
