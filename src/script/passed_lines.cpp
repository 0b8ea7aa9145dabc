// The already-read-line registry: the installed registry, the bit arrays,
// and HPassedLine with its already-read file.
#include "script/passed_lines.h"

#include <algorithm>

#include "core/save_record.h"
#include "datafile/datafile.h"
#include "platform/app/errlog.h"
#include "platform/fs/file.h"

namespace hestrel {

// Separate from the installed registry: setting this pointer does not make the script reader use
// it; that takes InstallPassedLineRegistry.
HPassedLine* g_passed_lines = nullptr;

namespace {
PassedLineRegistry* g_registry = nullptr;
}  // namespace

PassedLineRegistry* InstallPassedLineRegistry(PassedLineRegistry* registry) {
  // Only the pointer is kept, so the caller must keep the registry alive while it is installed.
  // The returned one can be installed again later.
  PassedLineRegistry* previous = g_registry;
  g_registry = registry;
  return previous;
}

PassedLineRegistry* CurrentPassedLineRegistry() { return g_registry; }

// ---- HBitFlags ----

void HBitFlags::Resize(int32_t bitCount) {
  Release();
  if (bitCount <= 0) return;
  words_.assign(static_cast<size_t>(WordCount(bitCount)), 0);
  bit_count_ = bitCount;
}

void HBitFlags::Grow(int32_t bitCount) {
  // A smaller count changes nothing, so a file that lost lines keeps its marks.
  if (bitCount <= bit_count_) return;
  // Going from 30 to 40 bits keeps word 0 and adds one clear word; going from 30 to 32 only raises
  // the count.
  words_.resize(static_cast<size_t>(WordCount(bitCount)), 0);
  bit_count_ = bitCount;
}

void HBitFlags::Set(int32_t bit, bool value) {
  if (bit < 0 || bit >= bit_count_) return;
  // Bit 37 is bit 5 of word 1. The mask is unsigned so that bit 31 can be shifted into place.
  const uint32_t mask = uint32_t{1} << (bit % 32);
  uint32_t& word = words_[static_cast<size_t>(bit / 32)];
  word = value ? word | mask : word & ~mask;
}

bool HBitFlags::Test(int32_t bit) const {
  if (bit < 0 || bit >= bit_count_) return false;
  return (words_[static_cast<size_t>(bit / 32)] >> (bit % 32)) & 1;
}

void HBitFlags::Release() {
  // clear alone would keep the memory reserved; the shrink asks for it to be given back.
  words_.clear();
  words_.shrink_to_fit();
  bit_count_ = 0;
}

bool HBitFlags::Save(platform::ByteStream& out) const {
  if (!WriteInt32(bit_count_, out)) return false;
  for (uint32_t word : words_) {
    if (!WriteInt32(static_cast<int32_t>(word), out)) return false;
  }
  return true;
}

bool HBitFlags::Load(platform::ByteStream& in) {
  Release();
  int32_t count = 0;
  if (!ReadInt32(count, in) || count < 0) return false;
  // The words must fit in what is left before anything is allocated.
  const int32_t words = WordCount(count);
  // A count of 40 needs 2 words, so at least 8 bytes must be left. Dividing the remainder avoids
  // any overflow in a product.
  if (static_cast<uint64_t>(words) > in.Remaining() / 4) return false;
  Resize(count);
  for (uint32_t& word : words_) {
    int32_t value = 0;
    if (!ReadInt32(value, in)) {
      Release();
      return false;
    }
    word = static_cast<uint32_t>(value);
  }
  return true;
}

// ---- HPassedLine ----

int32_t HPassedLine::Register(const std::string& path, int32_t lineCount) {
  std::string name = CDataFile::MakeFullName(path);
  CDataFile::ToLower(name);
  // Searched from the end, so if the already-read file held a name twice, the later entry is the
  // one used.
  for (int32_t i = FileCount() - 1; i >= 0; --i) {
    if (names_[static_cast<size_t>(i)] == name) {
      bits_[static_cast<size_t>(i)]->Grow(lineCount);
      return i;
    }
  }
  auto bits = std::make_unique<HBitFlags>();
  bits->Resize(lineCount);
  // names_ and bits_ run in parallel and must grow together, since IsRegistered looks at names_
  // alone. Entries are only appended, so an index stays valid until Clear.
  names_.push_back(std::move(name));
  bits_.push_back(std::move(bits));
  return FileCount() - 1;
}

bool HPassedLine::IsPassed(int32_t fileIndex, int32_t line) {
  if (!IsRegistered(fileIndex)) {
    platform::ErrorLog::Out("HPassedLine::IsPassed %d", fileIndex);
    return false;
  }
  return bits_[static_cast<size_t>(fileIndex)]->Test(line);
}

void HPassedLine::SetPassed(int32_t fileIndex, int32_t line) {
  if (!IsRegistered(fileIndex)) {
    platform::ErrorLog::Out("HPassedLine::SetPassed %d", fileIndex);
    return;
  }
  bits_[static_cast<size_t>(fileIndex)]->Set(line, true);
}

// Indexes handed out earlier are void after this, and may come to mean other files once new ones
// are added.
void HPassedLine::Clear() {
  names_.clear();
  bits_.clear();
}

bool HPassedLine::Write(platform::ByteStream& out) const {
  if (!WriteInt32(FileCount(), out)) return false;
  // Files are written in index order, which lets the next run find each under the same index.
  for (int32_t i = 0; i < FileCount(); ++i) {
    if (!WriteStringRecord(FileName(i), out) || !Bits(i).Save(out)) return false;
  }
  return true;
}

bool HPassedLine::Read(platform::ByteStream& in) {
  int32_t stored = 0;
  if (!ReadInt32(stored, in)) return false;
  // Each file takes at least 9 bytes and a damaged one ends the loop, so
  // the count is bounded by the bytes left, whatever it says.
  const uint32_t count = static_cast<uint32_t>(stored);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    auto bits = std::make_unique<HBitFlags>();
    if (!ReadStringRecord(name, in) || !bits->Load(in)) return false;
    // Both parts are read into locals first, so a failure above leaves no half entry behind.
    names_.push_back(std::move(name));
    bits_.push_back(std::move(bits));
  }
  return true;
}

void HPassedLine::Load(const std::string& path) {
  // Done before the early returns, so an empty path or a file that cannot be opened leaves an
  // empty registry, without a log line.
  Clear();
  if (path.empty()) return;
  platform::fs::File file;
  if (!file.Open(path, "r") || file.Size() <= 3) return;
  if (!Read(file)) platform::ErrorLog::Out("HPassedLine::Load %d", FileCount());
}

bool HPassedLine::Save(const std::string& path) const {
  // Having nowhere to save counts as success.
  if (path.empty()) return true;
  // Written once, at the end of the run: the new file replaces the old one
  // only when it is whole and on the disk.
  platform::fs::FileReplacement file;
  const bool ok = file.Begin(path, "w", true) && Write(file) && file.Commit();
  if (!ok) platform::ErrorLog::Out("HPassedLine::Save");
  return ok;
}

}  // namespace hestrel
