// The drives and the current directory.
#include "platform/fs/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/fs/file.h"
#include "platform/fs/fs_rig.h"
#include "platform/fs/host_paths.h"

namespace hestrel::platform::fs {
namespace {

using namespace fs_test;

// Relative names, names with only a drive and names with only a leading separator each start from
// a different place, so all three forms are tried.
TEST_F(FsTest, CurrentDirectoryAnchorsRelativePaths) {
  MakeGameTree();
  EXPECT_EQ(CurrentDirectory(), "G:\\");
  // The current directory keeps the caller's spelling "DATA", while ToHost below still finds the
  // folder "data" on disk.
  ASSERT_TRUE(SetCurrentDirectory("G:\\DATA"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA");
  EXPECT_EQ(ToHost("sub\\x.txt"), Host("game/data/sub/x.txt"));
  // No separator follows the drive here, so the name is resolved from the current directory on G:,
  // not from the root.
  EXPECT_EQ(ToHost("G:BG01.bmp"), Host("game/data/BG01.bmp"));
  EXPECT_EQ(ToHost("..\\" + kSource + ".txt"), Host("game/ソース.txt"));
  EXPECT_EQ(ToHost("\\" + kSource + ".txt"), Host("game/ソース.txt"));

  // A missing folder, a plain file and a drive without a root are each refused, and the earlier
  // directory stays current.
  EXPECT_FALSE(SetCurrentDirectory("G:\\nope"));
  EXPECT_FALSE(SetCurrentDirectory("G:\\data\\BG01.bmp"));
  EXPECT_FALSE(SetCurrentDirectory("C:\\"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA");
  ASSERT_TRUE(SetCurrentDirectory("sub\\..\\sub"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA\\sub");
  ASSERT_TRUE(SetCurrentDirectory("W:\\"));
  // A leading separator without a drive means the root of the current drive, by now W:. The create
  // flag is needed because "data" does not exist there.
  EXPECT_EQ(ToHost("\\data", true), Host("user/data"));
}

TEST_F(FsTest, DriveRootsAndTheirDefaults) {
  SetDriveRoot('g', Host("game") + "/");
  EXPECT_EQ(DriveRoot('G'), Host("game"));
  EXPECT_EQ(DriveRoot('C'), "");

  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldTmp = std::getenv("TMPDIR");
  // The pointers from getenv may go stale once setenv runs, so the values are copied first.
  std::string xdg = oldXdg ? oldXdg : "", tmp = oldTmp ? oldTmp : "";
  setenv("XDG_DATA_HOME", Host("xdg").c_str(), 1);
  setenv("TMPDIR", Host("tmpdir").c_str(), 1);
  // An empty root brings back the default for W: and T:. G: has none, so nothing on it maps
  // afterwards.
  SetDriveRoot('W', "");
  SetDriveRoot('T', "");
  EXPECT_EQ(DriveRoot('W'), Host("xdg") + "/hestrel");
  EXPECT_EQ(DriveRoot('t'), Host("tmpdir"));
  SetDriveRoot('G', "");
  EXPECT_EQ(DriveRoot('G'), "");
  EXPECT_EQ(ToHost("G:\\"), std::nullopt);

  // The user folder is created by the first write into it, not before.
  EXPECT_FALSE(stdfs::exists(Host("xdg")));
  EXPECT_TRUE(ProbeWritable("W:\\settings.ini"));
  EXPECT_FALSE(stdfs::exists(Host("xdg")));
  const std::string text = "k=v";
  EXPECT_TRUE(WriteAll("W:\\settings.ini", text.data(), text.size()));
  EXPECT_EQ(Raw("xdg/hestrel/settings.ini"), "k=v");

  oldXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldTmp ? setenv("TMPDIR", tmp.c_str(), 1) : unsetenv("TMPDIR");
}

TEST_F(FsTest, UserAndTemporaryFoldersAreNotMadeInAFolderWithoutWriteBits) {
  // Root may write anywhere; the folder's mode decides, as for the program
  // folder.
  stdfs::create_directory(Host("locked"));
  SetDriveRoot('W', Host("locked/hestrel"));
  SetDriveRoot('T', Host("locked/tmp"));
  ASSERT_EQ(chmod(Host("locked").c_str(), 0555), 0);
  EXPECT_FALSE(ProbeWritable("W:\\settings.ini"));
  EXPECT_FALSE(WriteAll("W:\\settings.ini", "k", 1));
  EXPECT_FALSE(MakeDirectory("W:\\HSK"));
  EXPECT_EQ(MakeTempFile("YNE"), std::nullopt);
  EXPECT_FALSE(stdfs::exists(Host("locked/hestrel")));
  EXPECT_FALSE(stdfs::exists(Host("locked/tmp")));

  ASSERT_EQ(chmod(Host("locked").c_str(), 0755), 0);
  EXPECT_TRUE(MakeDirectory("W:\\HSK"));
  EXPECT_TRUE(WriteAll("W:\\HSK\\settings.ini", "k", 1));
  EXPECT_EQ(Raw("locked/hestrel/HSK/settings.ini"), "k");
}

}  // namespace
}  // namespace hestrel::platform::fs
