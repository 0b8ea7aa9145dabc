// The already-read-line registry: which lines of which script files have
// been run. The script-file reader sees it through PassedLineRegistry:
// script files are registered when they load, and every line fetched is
// tested and then marked. The engine installs its one registry here;
// without one no file is registered and every line counts as not yet read.
//
// HPassedLine is that registry. It keeps one bit array per registered file,
// under the file's full lower-case engine name ("g:\scenario\a.hsn"), and
// persists in the already-read file between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"

namespace hestrel {

class PassedLineRegistry {
 public:
  virtual ~PassedLineRegistry() = default;
  // Registers a script file; returns its file index.
  virtual int32_t Register(const std::string& path, int32_t lineCount) = 0;
  virtual bool IsPassed(int32_t fileIndex, int32_t line) = 0;
  virtual void SetPassed(int32_t fileIndex, int32_t line) = 0;
};

// The registry in use, or null; returns the one it replaces.
PassedLineRegistry* InstallPassedLineRegistry(PassedLineRegistry* registry);
PassedLineRegistry* CurrentPassedLineRegistry();

// A bit array; bit b is bit (b mod 32) of word b / 32.
class HBitFlags {
 public:
  // Empties the array, then, for a count above 0, holds that many bits, all
  // clear.
  void Resize(int32_t bitCount);
  // Holds at least bitCount bits, keeping every bit it has.
  void Grow(int32_t bitCount);
  // Bits below 0 or at or past the bit count are ignored by Set and are
  // false for Test.
  void Set(int32_t bit, bool value);
  bool Test(int32_t bit) const;
  void Release();
  int32_t BitCount() const { return bit_count_; }

  // The record: int32 bit count, then (bit count + 31) / 32 uint32 words,
  // little-endian. Load refuses a negative count and words that the bytes
  // left cannot hold; on failure the array is empty.
  bool Save(platform::ByteStream& out) const;
  bool Load(platform::ByteStream& in);

 private:
  static int32_t WordCount(int32_t bitCount) {
    return bitCount > 0 ? static_cast<int32_t>((int64_t{bitCount} + 31) / 32) : 0;
  }
  std::vector<uint32_t> words_;
  int32_t bit_count_ = 0;
};

class HPassedLine : public PassedLineRegistry {
 public:
  // The name is made absolute against the data files' base folder and
  // lower-cased; a name registered before gives its index back, its array
  // grown when the file now has more lines, so lines a game update added
  // can be marked too.
  int32_t Register(const std::string& path, int32_t lineCount) override;
  // An index that is not registered is logged and gives false.
  bool IsPassed(int32_t fileIndex, int32_t line) override;
  void SetPassed(int32_t fileIndex, int32_t line) override;
  void Clear();

  // The already-read file at path (nothing for an empty path), read and
  // written in text mode. Load clears first, then appends the files in the
  // order stored, so each keeps its index of the last run; a file of 3
  // bytes or fewer is read as empty, and a damaged one keeps the files read
  // whole before the damage, with one log line. Save replaces the file
  // whole and makes it reach the disk.
  void Load(const std::string& path);
  bool Save(const std::string& path) const;

  // The contents of the already-read file, as the bytes the text-mode file
  // hands over: uint32 number of files, then per file its name as a string
  // record and its bit array. Read appends what it reads whole and stops at
  // the first damage; false then.
  bool Write(platform::ByteStream& out) const;
  bool Read(platform::ByteStream& in);

  int32_t FileCount() const { return static_cast<int32_t>(names_.size()); }
  const std::string& FileName(int32_t index) const { return names_[static_cast<size_t>(index)]; }
  const HBitFlags& Bits(int32_t index) const { return *bits_[static_cast<size_t>(index)]; }

 private:
  bool IsRegistered(int32_t fileIndex) const {
    return fileIndex >= 0 && fileIndex < FileCount();
  }
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<HBitFlags>> bits_;
};

// The engine's registry, created by HGameSystem::Init and deleted by
// Shutdown; null outside that time.
extern HPassedLine* g_passed_lines;

}  // namespace hestrel
