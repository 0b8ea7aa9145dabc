// The walks over engine names. Each steps through the name character by
// character with CharLength, so only a single-byte character is ever a
// separator, a dot or a letter to fold.
#include "platform/fs/engine_name.h"

#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

constexpr size_t kNone = std::string_view::npos;

}  // namespace

// from must lie on a character boundary, or the second byte of a two-byte character could be taken
// for a separator.
size_t FindSeparator(std::string_view name, size_t from) {
  for (size_t i = from; size_t n = CharLength(name, i); i += n)
    if (n == 1 && IsNameSeparator(name[i])) return i;
  return kNone;
}

// One pass records the last dot and the last two separators; the other methods cut the name at
// these positions without walking it again.
EngineName::EngineName(std::string_view name) : name_(name) {
  for (size_t i = 0; size_t n = CharLength(name, i); i += n) {
    if (n != 1) continue;
    if (IsNameSeparator(name[i])) {
      sepBefore_ = lastSep_;
      lastSep_ = i;
    } else if (name[i] == '.') {
      lastDot_ = i;
    }
  }
}

std::string_view EngineName::Folder() const {
  return lastSep_ == kNone ? std::string_view() : name_.substr(0, lastSep_ + 1);
}

std::string_view EngineName::LastComponent() const {
  return lastSep_ == kNone ? name_ : name_.substr(lastSep_ + 1);
}

bool EngineName::HasExtension() const {
  // A dot before the last separator belongs to a folder, so "a.b\c" has no extension.
  return lastDot_ != kNone && (lastSep_ == kNone || lastDot_ > lastSep_);
}

std::string_view EngineName::Extension() const {
  return HasExtension() ? name_.substr(lastDot_ + 1) : std::string_view();
}

std::string EngineName::LowerExtension() const {
  std::string ext(Extension());
  LowerAscii(ext);
  return ext;
}

bool EngineName::EndsWithSeparator() const {
  return lastSep_ != kNone && lastSep_ + 1 == name_.size();
}

std::optional<std::string_view> EngineName::Parent() const {
  // A bare name has an empty parent, which callers can tell from the nullopt of a root.
  if (lastSep_ == kNone) return name_.substr(0, 0);
  if (!EndsWithSeparator()) return name_.substr(0, lastSep_ + 1);
  if (sepBefore_ == kNone) return std::nullopt;  // a root
  // For "a\b\" the last separator only closes the name, so the cut falls after the one before it
  // and gives "a\".
  return name_.substr(0, sepBefore_ + 1);
}

std::string JoinName(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder gets no separator, since a leading one would turn a relative name into one
  // that starts at the root.
  if (!folder.empty() && !EngineName(folder).EndsWithSeparator()) out += '\\';
  out += name;
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; size_t n = CharLength(a, i); i += n) {
    // The second byte can have the value of an ASCII letter, so both bytes must match exactly. The
    // equal sizes checked above keep b[i + 1] in range.
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

void LowerAscii(std::string& s) {
  for (size_t i = 0; size_t n = CharLength(s, i); i += n)
    if (n == 1 && s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
}

}  // namespace hestrel::platform
