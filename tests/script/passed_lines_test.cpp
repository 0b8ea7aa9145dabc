// The already-read-line registry: bit arrays, registration under one name
// per file, the already-read file's bytes through text mode, and files
// damaged in every way the reader must survive.
#include "script/passed_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/temp_game.h"
#include "platform/app/errlog.h"
#include "platform/fs/bytestream.h"
#include "script/script_file.h"

namespace hestrel {
namespace {

using Bytes = std::vector<uint8_t>;

// stem, k and ".hsn".
std::string ScriptName(const char* stem, int k) {
  std::string s = stem;
  s += std::to_string(k);
  s += ".hsn";
  return s;
}

class PassedLines : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    platform::ErrorLog::Clear();
  }
  void TearDown() override {
    platform::ErrorLog::Clear();
    TempGame::TearDown();
  }
  static Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
  Bytes RawFile(const std::string& rel) const { return ToBytes(Raw(rel)); }
  // The lines of file index i that are marked, up to its bit count.
  static std::vector<int32_t> Marked(const HPassedLine& r, int32_t i) {
    std::vector<int32_t> out;
    for (int32_t b = 0; b < r.Bits(i).BitCount(); ++b) {
      if (r.Bits(i).Test(b)) out.push_back(b);
    }
    return out;
  }
};

TEST(HBitFlags, SetTestResizeGrowAndTheRange) {
  HBitFlags f;
  EXPECT_FALSE(f.Test(0));
  f.Set(0, true);  // nothing to set
  EXPECT_EQ(f.BitCount(), 0);
  f.Resize(40);
  for (int32_t b : {-1, 40, 41, 1 << 30}) {
    f.Set(b, true);
    EXPECT_FALSE(f.Test(b)) << b;
  }
  for (int32_t b : {0, 31, 32, 39}) f.Set(b, true);
  f.Set(31, false);
  std::vector<int32_t> set;
  for (int32_t b = 0; b < 40; ++b) {
    if (f.Test(b)) set.push_back(b);
  }
  EXPECT_EQ(set, (std::vector<int32_t>{0, 32, 39}));
  // Growing keeps the bits and adds clear ones; a smaller count changes nothing.
  f.Grow(100);
  f.Grow(10);
  EXPECT_EQ(f.BitCount(), 100);
  EXPECT_TRUE(f.Test(39));
  EXPECT_FALSE(f.Test(40));
  f.Set(99, true);
  EXPECT_TRUE(f.Test(99));
  // Resize starts again, all clear; 0 or less leaves it empty.
  f.Resize(64);
  EXPECT_FALSE(f.Test(0));
  EXPECT_FALSE(f.Test(32));
  f.Resize(-5);
  EXPECT_EQ(f.BitCount(), 0);
  f.Resize(2);
  f.Set(1, true);
  f.Release();
  EXPECT_EQ(f.BitCount(), 0);
  EXPECT_FALSE(f.Test(1));
}

TEST_F(PassedLines, OneEntryPerFileWhateverItsSpelling) {
  HPassedLine r;
  const int32_t a = r.Register("scene\\A.HSN", 3);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(r.FileName(a), "g:\\scene\\a.hsn");
  // Case, an absolute spelling, "/" and ".\" name the same file.
  for (const char* same : {"SCENE\\a.hsn", "G:\\scene\\a.hsn", "g:/Scene/A.hsn", ".\\scene\\a.hsn"}) {
    EXPECT_EQ(r.Register(same, 3), a) << same;
  }
  // Double-byte characters are not lower-cased: the trail byte of ア is "A",
  // and ア is not ャ, whose trail byte is "a".
  const int32_t b = r.Register("\x83\x41.hsn", 2);
  const int32_t c = r.Register("\x83\x61.hsn", 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r.FileName(b), "g:\\\x83\x41.hsn");
  EXPECT_EQ(r.FileCount(), 3);

  // Tested, then marked: the first read reports false.
  EXPECT_FALSE(r.IsPassed(a, 2));
  r.SetPassed(a, 2);
  EXPECT_TRUE(r.IsPassed(a, 2));
  EXPECT_FALSE(r.IsPassed(b, 2));
  // Lines outside the file are never marked.
  r.SetPassed(a, 3);
  r.SetPassed(a, -1);
  EXPECT_FALSE(r.IsPassed(a, 3));
  EXPECT_FALSE(r.IsPassed(a, -1));

  // Registered again with more lines (a game update): the marks stay and the
  // new lines can be marked. Fewer lines take nothing away.
  EXPECT_EQ(r.Register("scene\\a.hsn", 40), a);
  EXPECT_EQ(r.Bits(a).BitCount(), 40);
  EXPECT_TRUE(r.IsPassed(a, 2));
  r.SetPassed(a, 39);
  EXPECT_TRUE(r.IsPassed(a, 39));
  EXPECT_EQ(r.Register("scene\\a.hsn", 1), a);
  EXPECT_EQ(r.Bits(a).BitCount(), 40);
  EXPECT_TRUE(r.IsPassed(a, 39));

  // Indexes that were never given out are logged with their number.
  EXPECT_FALSE(r.IsPassed(-1, 0));
  EXPECT_EQ(platform::ErrorLog::Last(), "HPassedLine::IsPassed -1");
  r.SetPassed(3, 0);
  EXPECT_EQ(platform::ErrorLog::Last(), "HPassedLine::SetPassed 3");
  EXPECT_FALSE(r.IsPassed(3, 0));

  r.Clear();
  EXPECT_EQ(r.FileCount(), 0);
  EXPECT_EQ(r.Register("b.hsn", 1), 0);
}

TEST_F(PassedLines, AScriptLoadedAgainKeepsItsEntryAndItsMarks) {
  HPassedLine r;
  PassedLineRegistry* const saved = InstallPassedLineRegistry(&r);
  Put("start.hsn", "one\r\ntwo\r\n");
  std::string line;
  bool read = true;
  HScriptFile first;
  ASSERT_TRUE(first.Load("start.hsn"));
  ASSERT_TRUE(first.FetchNextLine(line, &read));
  EXPECT_FALSE(read);
  HScriptFile again;
  ASSERT_TRUE(again.Load("G:\\START.HSN"));
  EXPECT_EQ(again.GetPassedFileIndex(), first.GetPassedFileIndex());
  ASSERT_TRUE(again.FetchNextLine(line, &read));
  EXPECT_TRUE(read);
  ASSERT_TRUE(again.FetchNextLine(line, &read));
  EXPECT_FALSE(read);
  EXPECT_EQ(r.FileCount(), 1);
  InstallPassedLineRegistry(saved);
}

// A bit array whose words hold the bytes text mode changes: 0D 0A, a lone
// 0A, a byte 26 and a 0D at the very end of the file.
constexpr uint32_t kTrickyWords[2] = {0x00000A0Du, 0x0D001A0Au};

TEST_F(PassedLines, TheFileGoesThroughTextMode) {
  HPassedLine r;
  const int32_t i = r.Register("s.hsn", 64);
  for (int32_t b = 0; b < 64; ++b) {
    if ((kTrickyWords[b / 32] >> (b % 32)) & 1) r.SetPassed(i, b);
  }
  ASSERT_TRUE(r.Save("G:\\Game.SPL"));
  const Bytes golden = {
      0x01, 0x00, 0x00, 0x00,                                // one file
      0x09, 0x00, 0x00, 0x00,                                // its name, 8 bytes and the NUL
      'g', ':', '\\', 's', '.', 'h', 's', 'n', 0x00,
      0x40, 0x00, 0x00, 0x00,                                // 64 bits
      0x0D, 0x0D, 0x0A, 0x00, 0x00,                          // 0D 0A: the LF gets its CR
      0x0D, 0x0A, 0x1A, 0x00, 0x0D,                          // a lone 0A too; 1A and 0D stay
  };
  EXPECT_EQ(RawFile("game/Game.SPL"), golden);

  HPassedLine back;
  back.Load("G:\\Game.SPL");
  ASSERT_EQ(back.FileCount(), 1);
  EXPECT_EQ(back.FileName(0), "g:\\s.hsn");
  EXPECT_EQ(Marked(back, 0), Marked(r, 0));
  EXPECT_EQ(Marked(back, 0), (std::vector<int32_t>{0, 2, 3, 9, 11, 33, 35, 41, 43, 44, 56, 58, 59}));
  EXPECT_TRUE(platform::ErrorLog::History().empty());

  // Ten files: the count 10 is a line feed, stored with its CR.
  HPassedLine ten;
  for (int k = 0; k < 10; ++k) ten.Register(ScriptName("f", k), k == 9 ? 33 : 0);
  ten.SetPassed(9, 32);
  ASSERT_TRUE(ten.Save("G:\\Game.SPL"));
  const Bytes head = {0x0D, 0x0A, 0x00, 0x00, 0x00,        // 10 files
                      0x0D, 0x0A, 0x00, 0x00, 0x00,        // a name of 9 bytes and the NUL
                      'g', ':', '\\', 'f', '0', '.', 'h', 's', 'n', 0x00,
                      0x00, 0x00, 0x00, 0x00};             // no bits
  const Bytes raw = RawFile("game/Game.SPL");
  ASSERT_GE(raw.size(), head.size());
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(head.size())), head);
  back.Load("G:\\Game.SPL");
  ASSERT_EQ(back.FileCount(), 10);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(back.FileName(k), ten.FileName(k));
  EXPECT_EQ(back.Bits(9).BitCount(), 33);
  EXPECT_EQ(Marked(back, 9), std::vector<int32_t>{32});
  // The registrations of the last run keep their indexes.
  EXPECT_EQ(back.Register("F9.HSN", 33), 9);
  EXPECT_TRUE(back.IsPassed(9, 32));
}

TEST_F(PassedLines, NoPathNoFile) {
  HPassedLine r;
  r.Register("a.hsn", 2);
  r.SetPassed(0, 1);
  EXPECT_TRUE(r.Save(""));
  r.Load("");
  EXPECT_EQ(r.FileCount(), 0);
  EXPECT_EQ(TempFiles().size(), 0u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(base_ / "game")) names.push_back(e.path());
  EXPECT_TRUE(names.empty());
  // A file that cannot be written is logged, and Save says so.
  EXPECT_FALSE(r.Save("G:\\nofolder\\Game.SPL"));
  EXPECT_EQ(platform::ErrorLog::Last(), "HPassedLine::Save");
}

// Three files of 5 lines (21 bytes each after the 4-byte count): names
// g:\a.hsn, g:\b.hsn, g:\c.hsn, lines 0, 2 and 4 marked in each.
Bytes GoodFile() {
  Bytes b = {0x03, 0x00, 0x00, 0x00};
  for (char n : {'a', 'b', 'c'}) {
    const Bytes entry = {0x09, 0x00, 0x00, 0x00, 'g',  ':',  '\\', static_cast<uint8_t>(n),
                         '.',  'h',  's',  'n',  0x00, 0x05, 0x00, 0x00,
                         0x00, 0x15, 0x00, 0x00, 0x00};
    b.insert(b.end(), entry.begin(), entry.end());
  }
  return b;
}

TEST_F(PassedLines, DamagedFilesKeepTheFilesReadWholeBeforeTheDamage) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t kept;
    bool logged;
  };
  const Bytes good = GoodFile();
  auto patched = [&](size_t at, Bytes with) {
    Bytes b = good;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)); };
  constexpr size_t kSecond = 4 + 21;  // where the second file begins
  Bytes extra = good;
  extra.insert(extra.end(), {0xFF, 0xFF, 0xFF});
  const std::vector<Case> cases = {
      {"whole", good, 3, false},
      {"bytes after the last file are not read", extra, 3, false},
      {"empty", {}, 0, false},
      {"three bytes", {0x03, 0x00, 0x00}, 0, false},
      {"a count and nothing else", cut(4), 0, true},
      {"more files counted than stored", patched(0, {0x04}), 3, true},
      {"a count of 4 294 967 295", patched(0, {0xFF, 0xFF, 0xFF, 0xFF}), 3, true},
      {"cut in the second name", cut(kSecond + 6), 1, true},
      {"cut in the second file's words", cut(kSecond + 19), 1, true},
      {"a name longer than the file", patched(kSecond, {0xFF, 0xFF, 0xFF, 0x7F}), 1, true},
      {"a negative name length", patched(kSecond, {0xFF, 0xFF, 0xFF, 0xFF}), 1, true},
      {"a name without its NUL", patched(kSecond + 12, {'x'}), 1, true},
      {"more bits than the file holds", patched(kSecond + 13, {0xFF, 0xFF, 0xFF, 0x7F}), 1, true},
      {"a negative bit count", patched(kSecond + 13, {0xFB, 0xFF, 0xFF, 0xFF}), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("Game.SPL", std::string(c.bytes.begin(), c.bytes.end()));
    platform::ErrorLog::Clear();
    HPassedLine r;
    r.Register("old.hsn", 1);  // Load starts afresh
    r.Load("G:\\Game.SPL");
    ASSERT_EQ(r.FileCount(), c.kept);
    for (int32_t i = 0; i < c.kept; ++i) {
      EXPECT_EQ(r.FileName(i), std::string("g:\\") + static_cast<char>('a' + i) + ".hsn");
      EXPECT_EQ(Marked(r, i), (std::vector<int32_t>{0, 2, 4}));
    }
    const std::vector<std::string> log = platform::ErrorLog::History();
    if (c.logged) {
      EXPECT_EQ(log, std::vector<std::string>{"HPassedLine::Load " + std::to_string(c.kept)});
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
  // A missing file is no damage.
  platform::ErrorLog::Clear();
  HPassedLine r;
  r.Load("G:\\none.SPL");
  EXPECT_EQ(r.FileCount(), 0);
  EXPECT_TRUE(platform::ErrorLog::History().empty());
}

TEST_F(PassedLines, WhatIsWrittenReadsBackInMemory) {
  HPassedLine r;
  for (int k = 0; k < 5; ++k) r.Register(ScriptName("s", k), 70 * k);
  for (int32_t b : {0, 31, 32, 69, 139, 279}) r.SetPassed(4, b);
  r.SetPassed(1, 5);
  platform::MemoryStream s;
  ASSERT_TRUE(r.Write(s));
  s.Seek(0);
  HPassedLine back;
  ASSERT_TRUE(back.Read(s));
  EXPECT_EQ(s.Remaining(), 0u);
  ASSERT_EQ(back.FileCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(back.FileName(i), r.FileName(i));
    EXPECT_EQ(back.Bits(i).BitCount(), 70 * i);
    EXPECT_EQ(Marked(back, i), Marked(r, i));
  }
  EXPECT_EQ(Marked(back, 4), (std::vector<int32_t>{0, 31, 32, 69, 139, 279}));
}

}  // namespace
}  // namespace hestrel
