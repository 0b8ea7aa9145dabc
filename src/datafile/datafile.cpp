/*
 * Resolves names against one process-wide base directory, loads whole files into memory for line,
 * string and byte reading, and writes, deletes or temporarily copies files. A load turns the name
 * into a full name, tries the disk, then the archives of the enclosing folders, and unpacks and
 * unscrambles before the data is handed out. The readers share one position that starts after the
 * tag of a tagged file. An object can hold an open stream beside its image, and Close deals with
 * the stream first, so releasing the image then takes a second step.
 */
#include "datafile/datafile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "datafile/archive.h"
#include "platform/fs/drives.h"
#include "platform/fs/engine_name.h"
#include "platform/fs/host_paths.h"
#include "platform/text/sjis.h"

namespace hestrel {

namespace fs = platform::fs;
using platform::CharLength;
using platform::IsNameSeparator;

namespace {

// The base directory; empty until it is first set or asked for.
std::string& BaseDir() {
  static std::string dir;
  return dir;
}

// Images are refused from this size on; sizes are 32-bit in the file formats.
constexpr uint64_t kMaxImageSize = uint64_t{1} << 32;

// Gives null both for a refused size and for failed memory, so callers report the two alike. One
// byte more than asked is allocated and set to 0, which leaves a NUL after the data that the size
// does not count.
std::unique_ptr<uint8_t[]> AllocateImage(uint64_t size) {
  if (size >= kMaxImageSize) return nullptr;
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[size + 1]);
  if (p) p[size] = 0;
  return p;
}

// Where a file was found: a file open at its data and what to read there.
struct Source {
  fs::File file;
  uint64_t size = 0;
  bool inArchive = false;
  ArchiveMember member;
  uint64_t archiveLength = 0;
};

// 0 found (disk or archive), 1 not found.
int FindSource(const std::string& fullName, Source& src) {
  // A loose file wins over an archived one, so a file put on disk overrides its packed copy.
  if (src.file.Open(fullName, "rb")) {
    src.size = src.file.Size();
    return 0;
  }
  for (const ArchiveCandidate& c : ArchiveCandidates(fullName)) {
    if (!src.file.Open(c.archive, "rb")) continue;
    std::string member = c.member;
    CDataFile::ToLower(member);
    // Member names are compared in lower case, so the wanted name is lowered first. The search
    // leaves the file somewhere in the entry table, and the seek moves it to the data, where
    // ReadSource expects it.
    if (FindArchiveMember(src.file, member, src.member) && src.file.Seek(src.member.offset, SEEK_SET)) {
      src.inArchive = true;
      src.size = src.member.size;
      src.archiveLength = src.file.Size();
      return 0;
    }
    // Closed before the next candidate, so a search that finds nothing leaves no archive open.
    src.file.Close();
  }
  return 1;
}

// Reads the found data into image (src.size bytes): 0, or 3 / 4 as Read.
int ReadSource(Source& src, uint8_t* image) {
  // Loose files and stored members go straight into the image; a packed member first needs its
  // stored bytes in a second buffer. A short read counts as failure, not as a smaller file.
  if (!src.inArchive || !src.member.packed)
    return src.file.Read(image, src.size) == src.size ? 0 : 4;
  const size_t stored = src.member.stored;
  std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[stored ? stored : 1]);
  if (!packed) return 3;
  if (src.file.Read(packed.get(), stored) != stored) return 4;
  // A packed member of 0 bytes is an empty file.
  return LzssDecode(packed.get(), stored, image, src.size) == 2 ? 4 : 0;
}

}  // namespace

// ---- Names ----

void CDataFile::SetCurrentDir(const std::string& dir) {
  if (dir.empty()) return;
  BaseDir() = dir;
  if (!platform::EngineName(dir).EndsWithSeparator()) BaseDir() += '\\';
}

std::string CDataFile::GetCurrentDir() {
  // An unset base is filled in on first use and then kept, so later changes of the process's
  // directory do not move it.
  if (BaseDir().empty()) SetCurrentDir(fs::CurrentDirectory());
  return BaseDir();
}

// With the base G:\data\, the name "..\./a/b.bmp" first cuts the base to G:\, then drops "./", and
// the rest gives G:\a\b.bmp. Dots further inside a name are left as they are, since the loop ends
// at the first ordinary component.
std::string CDataFile::MakeFullName(const std::string& name) {
  std::string out;
  const bool network = name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
  // ':' is never a trail byte, so a plain search is enough.
  if (network || name.find(':') != std::string::npos) {
    out = name;
  } else {
    std::string base = GetCurrentDir();
    std::string_view rest(name);
    for (;;) {
      if (rest.size() >= 3 && rest[0] == '.' && rest[1] == '.' && IsNameSeparator(rest[2])) {
        GetParentDir(base);  // a root stays as it is
        rest.remove_prefix(3);
      } else if (rest.size() >= 2 && rest[0] == '.' && IsNameSeparator(rest[1])) {
        rest.remove_prefix(2);
      } else if (!rest.empty() && !platform::IsLeadByte(rest[0]) && IsNameSeparator(rest[0])) {
        rest.remove_prefix(1);  // a leading separator keeps the name relative
      } else {
        break;
      }
    }
    out = base;
    out += rest;
  }
  // Stepping by whole characters keeps the trail byte of a double-byte character from being looked
  // at as a separator.
  for (size_t i = 0; size_t n = CharLength(out, i); i += n)
    if (n == 1 && out[i] == '/') out[i] = '\\';
  return out;
}

int CDataFile::GetParentDir(std::string& path) {
  if (path.empty()) return 1;
  size_t from = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // A network name: the scan starts after the server name.
    if (path.size() == 2) return 1;
    const size_t sep = platform::FindSeparator(path, 2);
    from = sep == std::string::npos ? path.size() : sep + 1;
  }
  // The parent is a view into path counted from from, so its length has to be added to from when
  // path is cut. For \\srv\share\f, from is 6, and the server part can never be cut away.
  const std::optional<std::string_view> parent =
      platform::EngineName(std::string_view(path).substr(from)).Parent();
  if (!parent) return 1;  // a root
  if (parent->empty()) {
    path += '\\';  // the whole path is taken as a folder
  } else {
    path.resize(from + parent->size());
  }
  return 0;
}

std::string CDataFile::GetPureFileNameOf(const std::string& path) {
  return std::string(platform::EngineName(path).LastComponent());
}

std::string CDataFile::GetSuffixOf(const std::string& path) {
  return std::string(platform::EngineName(path).Extension());
}

void CDataFile::ToLower(std::string& s) { platform::LowerAscii(s); }

int CDataFile::MakeTempName(std::string& out) {
  std::optional<std::string> name = fs::MakeTempFile("YNE");
  if (!name) return 2;
  out = std::move(*name);
  return 0;
}

// ---- Reading ----

CDataFile::~CDataFile() {
  // Close with a stream open leaves the image alone, so the image and a temporary copy are
  // released separately.
  if (stream_) Close();
  CloseImage();
}

int CDataFile::Read(const std::string& name) {
  if (name.empty()) return -1;
  Close();  // deletes a temporary copy under its own name
  name_ = name;
  // Names beginning with "!" once stood for memory addresses; data must not
  // be able to name one, so they are refused. See ReadFromMemory.
  if (name[0] == '!') return 6;
  Source src;
  if (FindSource(MakeFullName(name), src) != 0) return 1;
  // Checked before any memory is taken, so a damaged entry cannot ask for a huge image: a packed
  // member of 10 stored bytes may claim at most 90.
  if (src.inArchive && !MemberFits(src.member, src.archiveLength)) return 4;
  std::unique_ptr<uint8_t[]> image = AllocateImage(src.size);
  if (!image) return 3;
  // The new image is still local here; a failed read frees it on return and the object gets no
  // half-filled data.
  if (int r = ReadSource(src, image.get())) return r;
  src.file.Close();
  owned_ = std::move(image);
  image_ = owned_.get();
  size_ = src.size;
  fromArchive_ = src.inArchive;
  position_ = 0;
  tagged_ = size_ >= 4 && std::memcmp(image_, kTag, 4) == 0;
  if (tagged_) {
    // Unscrambled in place, with the tag left at the front; GetMemory, GetSize and Rewind skip
    // those 4 bytes. The size check before the compare keeps GetSize from going below 0.
    for (size_t i = 4; i < size_; ++i) image_[i] = UnscrambleByte(image_[i]);
    position_ = 4;
  }
  return 0;
}

int CDataFile::ReadFromMemory(const void* data, size_t size) {
  Close();
  name_.clear();
  image_ = static_cast<uint8_t*>(const_cast<void*>(data));
  size_ = size;
  position_ = 0;
  borrowed_ = true;
  tagged_ = false;
  return 0;
}

int CDataFile::GetFileSize(const std::string& name) {
  if (name.empty()) return -1;
  Close();
  name_ = name;
  if (name[0] == '!') return 6;
  Source src;
  if (FindSource(MakeFullName(name), src) != 0) return 1;
  // The contents are not looked at, so the tag is counted: a tagged file of 104 bytes gives 104
  // here, but 100 after Read.
  size_ = src.size;
  return 0;
}

int CDataFile::ReadToVector(const std::string& name, std::vector<uint8_t>& bytes) {
  if (int r = Read(name)) return r;
  const uint8_t* p = GetMemory();
  bytes.assign(p, p + GetSize());
  return 0;
}

uint8_t* CDataFile::GetMemory() const {
  if (!image_) return nullptr;
  return tagged_ ? image_ + 4 : image_;
}

size_t CDataFile::GetSize() const { return tagged_ ? size_ - 4 : size_; }

int CDataFile::ReadLine(std::string& line) {
  if (!image_) return 3;
  if (position_ >= size_) return 1;
  const uint8_t* p = image_ + position_;
  const size_t left = size_ - position_;
  size_t len = 0;
  while (len < left && !(p[len] == '\r' && len + 1 < left && p[len + 1] == '\n')) ++len;
  // The text stops at a NUL, but the position still moves by the full line length, so the next
  // call starts at the next line.
  const size_t text = std::find(p, p + len, '\0') - p;
  line.assign(reinterpret_cast<const char*>(p), text);
  // The last line may lack its CR LF. With "ab", CR LF, "cd" (6 bytes), the second call would move
  // from 4 to 8 and is held at 6.
  position_ = std::min(position_ + len + 2, size_);
  return 0;
}

int CDataFile::ReadLine(char* buffer, size_t capacity) {
  if (!image_) return 3;
  if (position_ >= size_) return 1;
  if (capacity == 0) return 2;
  size_t n = 0;
  // The line end is looked for only while there is room. With a capacity of 4, the line "abc"
  // returns 2, and if CR LF follows, the next call returns 0 with an empty string.
  while (n < capacity - 1) {
    const size_t pos = position_;
    if (pos >= size_ || (image_[pos] == '\r' && pos + 1 < size_ && image_[pos + 1] == '\n')) {
      buffer[n] = '\0';
      position_ = std::min(pos + 2, size_);
      return 0;
    }
    buffer[n++] = static_cast<char>(image_[pos]);
    ++position_;
  }
  buffer[n] = '\0';
  return 2;
}

int CDataFile::ReadQuotedString(char* buffer, size_t capacity) {
  if (capacity > 0) buffer[0] = '\0';
  char work[256];
  // The end mark is compared with its quotes. Any result but 0 ends the string, so a line of 255
  // bytes or more, which does not fit work, gives 1 as well.
  if (ReadLine(work, sizeof work) != 0 || std::strcmp(work, "\"END\"") == 0) return 1;
  std::string text = work[0] ? work + 1 : work;
  // Lines are joined until one ends in a quote: "ab on one line and cd" on the next give ab, LF,
  // cd. The first byte of the first line is dropped whatever it is.
  while (text.empty() || text.back() != '"') {
    if (ReadLine(work, sizeof work) != 0) return 1;
    text += '\n';
    text += work;
  }
  text.pop_back();
  if (capacity > 0) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return 0;
}

int CDataFile::ReadBytes(void* destination, size_t count) {
  if (!image_) return 2;
  // The first test keeps the subtraction from wrapping; it also makes a count of 0 at the end
  // return 1.
  if (position_ >= size_ || size_ - position_ < count) return 1;
  std::memcpy(destination, image_ + position_, count);
  position_ += count;
  return 0;
}

void CDataFile::Rewind() {
  if (image_) position_ = tagged_ ? 4 : 0;
}

// ---- Writing ----

int CDataFile::Open(const std::string& name, const char* mode) {
  Close();
  const std::string full = MakeFullName(name);
  auto file = std::make_unique<fs::File>();
  if (!file->Open(full, mode)) return 1;
  stream_ = std::move(file);
  name_ = full;
  return 0;
}

int CDataFile::WriteString(std::string_view text) {
  if (!stream_) return -1;
  return stream_->Write(text.data(), text.size()) == text.size() ? 0 : 1;
}

int CDataFile::Close() {
  if (stream_) {
    // Flushed before the stream is destroyed, because a failure to write buffered data could not
    // be reported afterwards.
    const bool ok = stream_->Flush();
    stream_.reset();
    return ok ? 0 : -1;
  }
  CloseImage();
  return 0;
}

void CDataFile::ReleaseImage() {
  owned_.reset();
  image_ = nullptr;
  size_ = 0;
  position_ = 0;
  borrowed_ = false;
  tagged_ = false;
  fromArchive_ = false;
}

void CDataFile::CloseImage() {
  ReleaseImage();
  if (tempCopy_) {
    // Cleared before deleting, so the file is deleted once. This needs name_ to still be the
    // copy's name, so callers change it only afterwards.
    tempCopy_ = false;
    DeleteFile(name_);
  }
}

int CDataFile::Write(const std::string& name, const void* data, size_t count) {
  fs::File file;
  if (!file.Open(MakeFullName(name), "wb")) return 1;
  if (file.Write(data, count) != count) return 2;
  if (!file.Flush()) return 3;
  return 0;
}

int CDataFile::WriteVector(const std::string& name, const std::vector<uint8_t>& bytes) {
  return Write(name, bytes.data(), bytes.size());
}

int CDataFile::WriteTo(const std::string& name) const {
  return Write(name, GetMemory(), GetSize());
}

int CDataFile::WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  fs::File file;
  if (!file.Open(name, "w")) return 1;
  for (const std::string& line : lines)
    if (file.Write(line.data(), line.size()) != line.size()) return 2;
  return file.Flush() ? 0 : 2;
}

int CDataFile::DeleteFile(const std::string& name) {
  if (name.empty()) return -1;
  return fs::DeleteFile(MakeFullName(name)) ? 0 : 1;
}

int CDataFile::EncodeYPK1() {
  if (!image_ || tagged_) return 1;
  // An encoded image keeps tagged_ false, so the tag itself is looked for; this is what makes a
  // second call return 1.
  if (size_ - position_ >= 4 && std::memcmp(image_ + position_, kTag, 4) == 0) return 1;
  std::unique_ptr<uint8_t[]> block = AllocateImage(uint64_t{size_} + 4);
  if (!block) return 1;
  std::memcpy(block.get(), kTag, 4);
  for (size_t i = 0; i < size_; ++i) block[4 + i] = ScrambleByte(image_[i]);
  const size_t size = size_ + 4;
  // The new block is complete by now, as the old image is its source. ReleaseImage is used and not
  // CloseImage, which could delete the file under name_.
  ReleaseImage();
  owned_ = std::move(block);
  image_ = owned_.get();
  size_ = size;
  position_ = 0;
  return 0;
}

int CDataFile::MakeTempCopy() {
  if (!image_) return 1;
  if (fromArchive_ || borrowed_ || tagged_) {
    std::string temp;
    if (MakeTempName(temp) != 0) return 2;
    if (WriteTo(temp) != 0) {
      DeleteFile(temp);
      return 2;
    }
    CloseImage();  // set the flag only now, or this would delete the new copy
    tempCopy_ = true;
    name_ = temp;
  } else {
    // A loose, untagged file already lies on disk under its name, so there is nothing to write.
    CloseImage();
  }
  return 0;
}

}  // namespace hestrel
