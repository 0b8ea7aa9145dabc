// Files read from folder archives: the search order, the three layouts,
// stored and packed members, and damaged archives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/datafile.h"
#include "datafile/pack_tools.h"
#include "datafile/temp_game.h"

namespace hestrel {
namespace {

using test_tools::ArchiveEntry;
using test_tools::BuildArchive;
using test_tools::TempGame;

// The trail byte equals the backslash, so code that split paths byte by byte would cut this folder
// name in two.
const std::string kHyo = "\x95\x5C";  // 表, trail byte 0x5C
const std::string kA = "\x83\x41";    // ア, trail byte 'A'
// Lower-casing byte by byte would turn 0x83 0x41 into 0x83 0x61, a different character, so the two
// names must stay distinct.
const std::string kXya = "\x83\x61";  // ャ: ア with its trail byte lower-cased

// Each parent folder gives one candidate: its path plus ".dat", with the rest of the path as the
// member name. The walk ends before the root, so G:\a.txt has no candidate, and for a UNC path the
// share counts as the root: \\s\h\d\a gives only \\s\h\d.dat. The drive-relative C:foo and the
// empty path give none.
TEST(ArchiveCandidates, NearestFolderFirstAndNeverARootsOwn) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Row {
    std::string full;
    Pairs want;
  };
  const Row rows[] = {
      {"C:\\G\\data\\img\\a.bmp",
       {{"C:\\G\\data\\img.dat", "a.bmp"},
        {"C:\\G\\data.dat", "img\\a.bmp"},
        {"C:\\G.dat", "data\\img\\a.bmp"}}},
      {"G:\\data\\a.txt", {{"G:\\data.dat", "a.txt"}}},
      {"G:\\a.txt", {}},
      {"G:\\" + kHyo + "\\a.txt", {{"G:\\" + kHyo + ".dat", "a.txt"}}},
      {"\\\\s\\h\\d\\a", {{"\\\\s\\h\\d.dat", "a"}}},
      {"C:foo", {}},
      {"", {}},
  };
  for (const Row& r : rows) {
    Pairs got;
    // Collected in the order returned, so the comparison checks the nearest-first order as well as
    // the contents.
    for (const ArchiveCandidate& c : ArchiveCandidates(r.full)) got.emplace_back(c.archive, c.member);
    EXPECT_EQ(got, r.want) << r.full;
  }
}

// Some bytes that pack well and some that do not.
std::string Varied(size_t n) {
  // The fixed seed makes every run build the same bytes. The top bit of x picks the phrase or a
  // single byte from bits 16 to 23; the first step gives 3554416254, top bit set, so the text
  // starts with the phrase.
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245 + 12345;
    if (x >> 31) s += "block of text that repeats ";
    else s.push_back(static_cast<char>(x >> 16));
  }
  // The 27-byte phrase can overshoot n by up to 26 bytes.
  s.resize(n);
  return s;
}

class ArchiveSearch : public TempGame {
 protected:
  // Host files (relative to the game folder) and their bytes.
  void PutAll(const std::map<std::string, std::string>& files) {
    for (const auto& [rel, bytes] : files) Put(rel, bytes);
  }
};

// Result 0 means the member was read and 1 that no archive holds it.
TEST_F(ArchiveSearch, FindsMembers) {
  const std::string big = Varied(20000);
  // Too long for the 32-byte name field of yanepkEx, so its row uses yanepkDx, whose field has 256
  // bytes.
  const std::string longName = "a folder\\with a member name longer than thirty-two bytes.txt";
  const std::string fullField(256, 'n');  // fills the name field: no NUL
  struct Row {
    const char* what;
    std::map<std::string, std::string> files;
    std::string name;
    int result;
    std::string content;
  };
  // In the unknown-magic row the middle archive does hold a matching member, so reading "known"
  // proves that it was skipped and the search went on. In the trail-byte row, lower-casing by
  // bytes would make the entry holding "wrong" match too. The 0-byte member declares a size of 0
  // but a stored size of 1, which is what makes it a packed one.
  const std::vector<Row> rows = {
      {"a loose file beats the archive",
       {{"data/a.txt", "loose"}, {"data.dat", BuildArchive("yanepkEx", {{"a.txt", "archived"}})}},
       "data\\a.txt", 0, "loose"},
      {"member names compared without case",
       {{"DATA.DAT", BuildArchive("yanepack", {{"Img\\A.BMP", "bmp"}})}},
       "data/img/a.bmp", 0, "bmp"},
      {"the nearer archive wins",
       {{"data/img.dat", BuildArchive("yanepack", {{"a.bmp", "near"}})},
        {"data.dat", BuildArchive("yanepack", {{"img\\a.bmp", "far"}})}},
       "data\\img\\a.bmp", 0, "near"},
      {"a farther archive when the nearer lacks the member",
       {{"data/img.dat", BuildArchive("yanepack", {{"b.bmp", "other"}})},
        {"data.dat", BuildArchive("yanepack", {{"img\\a.bmp", "far"}})}},
       "data\\img\\a.bmp", 0, "far"},
      {"an unknown magic is passed over after a known one",
       {{"data/sub/img.dat", BuildArchive("yanepkEx", {{"b.bmp", "other"}})},
        {"data/sub.dat", BuildArchive("yanepkZZ", {{"img\\a.bmp", "unknown"}})},
        {"data.dat", BuildArchive("yanepkEx", {{"sub\\img\\a.bmp", "known"}})}},
       "data\\sub\\img\\a.bmp", 0, "known"},
      {"an empty archive is passed over",
       {{"data/img.dat", BuildArchive("yanepkEx", {})},
        {"data.dat", BuildArchive("yanepkEx", {{"img\\a.bmp", "far"}})}},
       "data\\img\\a.bmp", 0, "far"},
      {"yanepkEx stored as it is",
       {{"data.dat", BuildArchive("yanepkEx", {{"a.bin", "\x01\x02 stored bytes"}})}},
       "data\\a.bin", 0, "\x01\x02 stored bytes"},
      {"yanepkEx packed",
       {{"data.dat", BuildArchive("yanepkEx", {{"x", "x"}, {"b.bin", big, true}})}},
       "data\\b.bin", 0, big},
      {"yanepkDx packed with a long name",
       {{"data.dat", BuildArchive("yanepkDx", {{longName, big, true}})}},
       "data\\" + longName, 0, big},
      {"yanepkDx name filling its field",
       {{"data.dat", BuildArchive("yanepkDx", {{fullField, "full"}})}}, "data\\" + fullField, 0,
       "full"},
      {"yanepkEx name filling its field",
       {{"data.dat", BuildArchive("yanepkEx", {{std::string(32, 'n'), "full"}})}},
       "data\\" + std::string(32, 'n'), 0, "full"},
      {"a longer name does not match a full field",
       {{"data.dat", BuildArchive("yanepkEx", {{std::string(32, 'n'), "full"}})}},
       "data\\" + std::string(33, 'n'), 1, ""},
      {"an archive of a Shift-JIS folder",
       {{"表.dat", BuildArchive("yanepack", {{"a.txt", "sjis"}})}}, kHyo + "\\a.txt", 0, "sjis"},
      {"a trail byte is not lower-cased",
       {{"data.dat", BuildArchive("yanepack", {{kXya + "b.txt", "wrong"}, {kA + "B.TXT", "right"}})}},
       "data\\" + kA + "b.txt", 0, "right"},
      {"a packed member of 0 bytes is empty",
       {{"data.dat", BuildArchive("yanepkEx", {{"e.txt", "", false, {}, {}, 1u}, {"pad", "\xff"}})}},
       "data\\e.txt", 0, ""},
  };
  for (const Row& r : rows) {
    std::error_code ec;
    // Each row starts from an empty game folder; a loose file or nearer archive left by an earlier
    // row could otherwise answer the read.
    std::filesystem::remove_all(base_ / "game", ec);
    std::filesystem::create_directory(base_ / "game");
    PutAll(r.files);
    CDataFile f;
    // A wrong result ends the whole test here, because the checks below read through the returned
    // memory.
    ASSERT_EQ(f.Read(r.name), r.result) << r.what;
    if (r.result != 0) continue;
    // Built with an explicit length, since the content may hold zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetMemory()), f.GetSize()), r.content)
        << r.what;
    // The buffer holds one zero byte past the reported size, for an empty member too.
    EXPECT_EQ(f.GetMemory()[f.GetSize()], 0) << r.what;
    // A fresh object has to find the member by itself rather than report the size left by the
    // read. GetFileSize returns a status; the size comes from GetSize.
    CDataFile probe;
    EXPECT_EQ(probe.GetFileSize(r.name), 0) << r.what;
    EXPECT_EQ(probe.GetSize(), r.content.size()) << r.what;
  }
}

// The tag and the scrambled bytes are packed together, so the tag only shows after unpacking. Read
// drops its 4 bytes and returns the 2 unscrambled ones.
TEST_F(ArchiveSearch, TaggedMemberIsUnscrambled) {
  std::string tagged = "YPK1";
  for (char c : std::string("ok")) tagged.push_back(static_cast<char>(ScrambleByte(c)));
  Put("data.dat", BuildArchive("yanepkEx", {{"t.txt", tagged, true}}));
  CDataFile f;
  ASSERT_EQ(f.Read("data\\t.txt"), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetMemory()), f.GetSize()), "ok");
  // The same object now reports 6 instead of 2, as the size query takes the entry's size without
  // looking at the content.
  EXPECT_EQ(f.GetFileSize("data\\t.txt"), 0);
  EXPECT_EQ(f.GetSize(), 6u);  // the member's size counts the tag
}

// Result 1 means the entry was not found in the table, 4 that it was found but its data could not
// be read.
TEST_F(ArchiveSearch, DamagedArchivesFailCleanly) {
  const std::string text = Varied(3000);
  const std::string packed = test_tools::LzssPack(text);
  std::string truncatedTable = BuildArchive("yanepkEx", {{"b.txt", "1"}, {"a.txt", "2"}});
  // The 12-byte header (magic and count), the whole 44-byte entry of b.txt and 20 bytes of the
  // next one remain. The name a.txt is still there, but a partial entry must not match.
  truncatedTable.resize(12 + 44 + 20);
  std::string shortPacked = BuildArchive("yanepkEx", {{"a.txt", text, true}});
  shortPacked.resize(shortPacked.size() - 10);  // the stored data runs past the end
  struct Row {
    const char* what;
    std::string archive;
    int result;
  };
  // A huge count does no harm when a.txt comes first, as the search stops at the match; otherwise
  // it ends with the file. Offset 0xFFFFFFFF plus 2 bytes would wrap to 1 in 32 bits and seem to
  // lie inside the archive. The run-out row declares 3100 bytes for data that unpacks to 3000.
  const std::vector<Row> rows = {
      {"only a magic", "yanepkEx", 1},
      {"magic and a short count", std::string("yanepack\x01\x00", 10), 1},
      {"a count far above the entries", BuildArchive("yanepkEx", {{"b.txt", "b"}}, 0xFFFFFFFFu), 1},
      {"a huge count, the member first", BuildArchive("yanepkEx", {{"a.txt", "a"}}, 0xFFFFFFFFu), 0},
      {"an entry table cut short", truncatedTable, 1},
      {"a name without NUL", BuildArchive("yanepack", {{std::string(32, 'a'), "x"}}), 1},
      {"a huge stored size", BuildArchive("yanepack", {{"a.txt", "x", false, {}, 0xFFFFFFFFu}}), 4},
      {"a huge size, packed",
       BuildArchive("yanepkEx", {{"a.txt", "x", false, {}, 0xFFFFFFFFu, 1u}}), 4},
      {"an offset past the end", BuildArchive("yanepkEx", {{"a.txt", "x", false, 0x7FFFFFF0u}}), 4},
      {"an offset near 4 GiB", BuildArchive("yanepkEx", {{"a.txt", "xy", false, 0xFFFFFFFFu}}), 4},
      {"stored data running past the end", shortPacked, 4},
      {"more than 9 times the stored size",
       BuildArchive("yanepkEx", {{"a.txt", packed, false, {}, static_cast<uint32_t>(packed.size() * 9 + 1)}}),
       4},
      {"packed data that runs out",
       BuildArchive("yanepkEx", {{"a.txt", text, true, {}, static_cast<uint32_t>(text.size() + 100)}}),
       4},
      {"a packed member whose stored size is 0",
       BuildArchive("yanepkEx", {{"a.txt", "", false, {}, 5u, 0u}}), 4},
  };
  for (const Row& r : rows) {
    Put("data.dat", r.archive);
    CDataFile f;
    EXPECT_EQ(f.Read("data\\a.txt"), r.result) << r.what;
    if (r.result != 0) {
      // A failed read leaves neither a buffer nor a size, whichever error it returned.
      EXPECT_EQ(f.GetMemory(), nullptr) << r.what;
      EXPECT_EQ(f.GetSize(), 0u) << r.what;
    }
  }
}

TEST_F(ArchiveSearch, AFailedMemberReadIsNotRetriedFarther) {
  Put("data/img.dat", BuildArchive("yanepkEx", {{"a.bmp", "bad", false, 1000u}}));
  Put("data.dat", BuildArchive("yanepkEx", {{"img\\a.bmp", "good"}}));
  CDataFile f;
  EXPECT_EQ(f.Read("data\\img\\a.bmp"), 4);
}

}  // namespace
}  // namespace hestrel
