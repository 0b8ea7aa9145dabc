// Engine paths on the host: the mapping, queries, listings, changes to
// entries, write probes and temporary files.
#include "platform/fs/host_paths.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/fs_rig.h"

namespace hestrel::platform::fs {
namespace {

using namespace fs_test;

TEST_F(FsTest, MapsEnginePathsToHostPaths) {
  MakeGameTree();
  struct Case {
    std::string path;
    bool forCreate;
    std::optional<std::string> host;  // relative to the temporary directory
  };
  const Case cases[] = {
      {"G:\\data\\BG01.bmp", false, "game/data/BG01.bmp"},
      {"G:\\DATA\\bg01.BMP", false, "game/data/BG01.bmp"},
      {"g:/data\\BG01.bmp", false, "game/data/BG01.bmp"},
      {"G:\\\\data\\.\\\\sub/x.txt", false, "game/data/sub/x.txt"},
      {"G:\\data\\..\\Data\\SUB\\X.TXT", false, "game/data/sub/x.txt"},
      {"G:\\..\\..\\data\\BG01.bmp", false, "game/data/BG01.bmp"},
      {"G:\\..", false, "game"},
      {"G:\\", false, "game"},
      {"G:", false, "game"},
      {"\\data\\BG01.bmp", false, "game/data/BG01.bmp"},
      {"data\\BG01.bmp", false, "game/data/BG01.bmp"},
      // A 0x5C trail byte is part of its character, not a separator.
      {"G:\\" + kSource + ".txt", false, "game/ソース.txt"},
      {"G:\\" + kSource + ".TXT", false, "game/ソース.txt"},
      {"G:\\" + kTable + "\\inner.txt", false, "game/表/inner.txt"},
      {"G:\\" + kTable + ".bin", false, "game/" + kTable + ".bin"},
      {"G:\\" + kTable + ".BIN", false, "game/" + kTable + ".bin"},
      // Several case variants: the exact one, else the first in byte order.
      {"G:\\Case.txt", false, "game/Case.txt"},
      {"G:\\case.txt", false, "game/CASE.txt"},
      {"G:\\missing.txt", false, std::nullopt},
      {"G:\\missing.txt", true, "game/missing.txt"},
      {"G:\\" + kSource + ".new", true, "game/ソース.new"},
      {"G:\\DATA\\new.bin", true, "game/data/new.bin"},
      {"G:\\data\\bg01.bmp", true, "game/data/BG01.bmp"},
      {"G:\\nodir\\new.bin", true, std::nullopt},
      {"G:\\data\\BG01.bmp\\x", false, std::nullopt},
      {"W:\\save.dat", false, std::nullopt},
      {"w:\\save.dat", true, "user/save.dat"},
      {"T:\\x.tmp", true, "temp/x.tmp"},
      {"C:\\data\\BG01.bmp", false, std::nullopt},
      {"D:\\x", true, std::nullopt},
      {"\\\\server\\x", true, std::nullopt},
      {"//server/x", true, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same path can appear with both flags, so the trace names the flag as well.
    SCOPED_TRACE(c.path + (c.forCreate ? " (create)" : ""));
    auto host = ToHost(c.path, c.forCreate);
    if (c.host) {
      EXPECT_EQ(host, Host(*c.host));
    } else {
      EXPECT_EQ(host, std::nullopt);
    }
  }
}

TEST_F(FsTest, QueriesOnFilesAndDirectories) {
  Put("game/data/BG01.bmp", "12345");
  Put("game/empty.txt", "");
  struct Case {
    std::string path;
    bool exists, isDir, isFile;
    // No value for a directory or a missing path, which keeps both apart from the 0 of an empty
    // file.
    std::optional<uint64_t> size;
  };
  const Case cases[] = {
      {"G:\\DATA\\bg01.bmp", true, false, true, 5},
      {"G:\\empty.txt", true, false, true, 0},
      {"G:\\data", true, true, false, std::nullopt},
      {"G:\\", true, true, false, std::nullopt},
      {"G:\\nothing", false, false, false, std::nullopt},
      {"C:\\", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Exists(c.path), c.exists);
    EXPECT_EQ(IsDirectory(c.path), c.isDir);
    EXPECT_EQ(IsRegularFile(c.path), c.isFile);
    EXPECT_EQ(FileSize(c.path), c.size);
    // No entry here has had its write bits removed, and a missing path must not count as read-only
    // either.
    EXPECT_FALSE(IsReadOnly(c.path));
  }
}

TEST_F(FsTest, ListsEntriesAsShiftJisThatMapBack) {
  MakeGameTree();
  Put("game/\xF0\x9F\x98\x80.txt", "");  // an emoji: no CP932 form
  Put("game/\xC2\xA5.txt", "");          // U+00A5 would become a 0x5C separator

  const std::vector<std::string> expected = {"CASE.txt", "Case.txt", "data",
                                             kSource + ".txt", kTable, kTable + ".bin"};
  // Strings compare as unsigned bytes, so the plain ASCII names come before the Shift-JIS ones,
  // and CASE.txt comes before Case.txt (0x41 against 0x61). The emoji and yen names are absent
  // because they cannot be mapped back.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  const auto names = ListDirectory("G:\\");
  EXPECT_EQ(names, sorted);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Exists("G:\\" + name));
  }
  EXPECT_EQ(ListDirectory("G:\\" + kTable), std::vector<std::string>{"inner.txt"});
  // A file and a missing folder both give an empty list, the same result as an empty directory.
  EXPECT_TRUE(ListDirectory("G:\\Case.txt").empty());
  EXPECT_TRUE(ListDirectory("G:\\none").empty());
}

TEST_F(FsTest, MakeDirectoryDeleteFileRename) {
  Put("game/a.txt", "A");
  EXPECT_TRUE(MakeDirectory("G:\\" + kSource));
  EXPECT_TRUE(stdfs::is_directory(Host("game/ソース")));
  EXPECT_FALSE(MakeDirectory("G:\\" + kSource));
  // Only the last level is created, so a missing parent makes the call fail.
  EXPECT_FALSE(MakeDirectory("G:\\no\\sub"));

  EXPECT_TRUE(Rename("G:\\A.TXT", "G:\\" + kSource + "\\b.txt"));
  EXPECT_EQ(Raw("game/ソース/b.txt"), "A");
  Put("game/c.txt", "C");
  // The host would accept B.TXT as a new name beside b.txt; the refusal depends on looking up the
  // destination without regard to case.
  EXPECT_FALSE(Rename("G:\\c.txt", "G:\\" + kSource + "\\B.TXT"));  // destination exists
  EXPECT_FALSE(Rename("G:\\none.txt", "G:\\d.txt"));

  EXPECT_FALSE(DeleteFile("G:\\" + kSource));  // a directory
  EXPECT_FALSE(DeleteFile("G:\\none.txt"));
  // On a POSIX host, removing a file needs write permission on its folder, not on the file. The
  // refusal therefore has to come from DeleteFile checking the file's own mode.
  chmod(Host("game/c.txt").c_str(), 0444);
  EXPECT_FALSE(DeleteFile("G:\\c.txt"));
  chmod(Host("game/c.txt").c_str(), 0644);
  EXPECT_TRUE(DeleteFile("G:\\C.TXT"));
  EXPECT_FALSE(stdfs::exists(Host("game/c.txt")));
}

TEST_F(FsTest, ProbeWritableLeavesFilesAlone) {
  Put("game/keep.dat", "precious");
  Put("game/data/x", "");
  const std::string keep = Host("game/keep.dat");
  // Sets access and modification time to a moment far in the past, so that a probe which wrote to
  // the file would show as a newer modification time.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, keep.c_str(), old, 0), 0);

  EXPECT_TRUE(ProbeWritable("G:\\KEEP.dat"));
  struct stat st;
  ASSERT_EQ(stat(keep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_size, 8);
  EXPECT_EQ(Raw("game/keep.dat"), "precious");

  EXPECT_TRUE(ProbeWritable("G:\\data"));
  EXPECT_TRUE(ProbeWritable("G:\\data\\new.txt"));
  EXPECT_FALSE(ProbeWritable("G:\\nodir\\new.txt"));
  EXPECT_FALSE(ProbeWritable("C:\\new.txt"));
  // The probes of the folder and of new.txt succeeded above, yet only x may remain: a probe must
  // not leave a file behind.
  std::set<std::string> left;
  for (const auto& e : stdfs::directory_iterator(Host("game/data")))
    left.insert(e.path().filename());
  EXPECT_EQ(left, std::set<std::string>{"x"});
}

TEST_F(FsTest, TempFilesAreNewUniqueAndInT) {
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    auto name = MakeTempFile("YNE");
    ASSERT_TRUE(name);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(name->rfind("T:\\YNE", 0), 0u) << *name;
    auto host = ToHost(*name);
    ASSERT_TRUE(host);
    EXPECT_EQ(stdfs::path(*host).parent_path().string(), Host("temp"));
    // A missing file would give no size, so 0 also shows that the file has already been created.
    EXPECT_EQ(FileSize(*name), 0u);
    names.insert(*name);
  }
  EXPECT_EQ(names.size(), 5u);
  auto sjis = MakeTempFile(kSource);
  ASSERT_TRUE(sjis);
  EXPECT_TRUE(IsRegularFile(*sjis));
  // A separator in the prefix would lead into another folder, so no file is made.
  EXPECT_EQ(MakeTempFile("a\\b"), std::nullopt);
}

}  // namespace
}  // namespace hestrel::platform::fs
