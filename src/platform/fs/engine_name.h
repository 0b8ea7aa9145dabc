// Engine names: Windows-shaped Shift-JIS file names such as
// "G:\folder\name.ext". "\" and "/" both separate. Every walk steps over
// double-byte characters, so a trail byte is never taken for a separator or
// a dot (0x95 0x5C, 表, ends in the byte of "\"), and a lead byte at the very
// end counts as one byte of its own.
//
// EngineName finds the landmarks of a name in one walk and hands out its
// parts as views; the free functions are the operations on whole names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hestrel::platform {

constexpr bool IsNameSeparator(char c) { return c == '\\' || c == '/'; }

// A byte as comparisons without case see it: a-z become A-Z.
constexpr char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The byte index of the first separator at or after from, which must be a
// character boundary; npos when there is none.
size_t FindSeparator(std::string_view name, size_t from = 0);

// A name and its landmarks. It views the name, which must outlive it.
class EngineName {
 public:
  explicit EngineName(std::string_view name);
  EngineName(std::string&&) = delete;  // the views would outlive the string

  std::string_view Text() const { return name_; }
  // Up to and including the last separator: "G:\folder\"; "" without one.
  std::string_view Folder() const;
  // After the last separator: "name.ext"; the whole name without one.
  std::string_view LastComponent() const;
  // Whether the last component holds a ".".
  bool HasExtension() const;
  // After the last "." of the last component: "ext"; "" without one.
  std::string_view Extension() const;
  // The extension with A-Z lower-cased.
  std::string LowerExtension() const;
  // The byte index of the last "." anywhere in the name, also in a folder;
  // npos when there is none.
  size_t LastDot() const { return lastDot_; }
  bool EndsWithSeparator() const;
  // The folder that holds what the name names, as a head of the name: the
  // name up to its last separator, or, when the name ends with a separator
  // (it names a folder), up to the separator before that: C:\a\b\c.txt
  // gives C:\a\b\ and C:\a\b\ gives C:\a\. "" for a name without a
  // separator; nullopt for a root, whose only separator ends it (C:\).
  std::optional<std::string_view> Parent() const;

 private:
  std::string_view name_;
  size_t lastSep_ = std::string_view::npos;
  size_t sepBefore_ = std::string_view::npos;  // the separator before lastSep_
  size_t lastDot_ = std::string_view::npos;
};

// folder, a "\" unless folder is empty or ends with a separator, then name.
std::string JoinName(std::string_view folder, std::string_view name);

// Whether two names are equal with A-Z and a-z taken as the same; both bytes
// of a double-byte character must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b);

// Turns A-Z into a-z in place; double-byte characters are left unchanged.
void LowerAscii(std::string& s);

}  // namespace hestrel::platform
