#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/game_system.h"
#include "datafile/temp_game.h"
#include "platform/app/app_startup.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;

// A program folder and a per-user folder in fresh temporary directories.
class FileLocations : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    root_ = base_;
    platform::AppStartup::SetProgram((root_ / "game").string(), "Block.exe");
    game_.Startup();
  }
  void TearDown() override {
    stdfs::permissions(root_ / "game", stdfs::perms::owner_all);
    stdfs::permissions(root_ / "user", stdfs::perms::owner_all);
    TempGame::TearDown();
  }
  void Put(const stdfs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  stdfs::path root_;
  HGameSystem game_;
};

TEST_F(FileLocations, WritablePathPrefersTheProgramFolderAndCreatesTheFile) {
  EXPECT_EQ(game_.GetWritablePath("Block.INI"), "G:\\Block.INI");
  EXPECT_TRUE(stdfs::exists(root_ / "game/Block.INI"));
  EXPECT_EQ(stdfs::file_size(root_ / "game/Block.INI"), 0u);

  // An existing file is taken as it is, its bytes untouched.
  Put(root_ / "game/Block.S01", "saved");
  EXPECT_EQ(game_.GetWritablePath("Block.S01"), "G:\\Block.S01");
  EXPECT_EQ(stdfs::file_size(root_ / "game/Block.S01"), 5u);
  EXPECT_EQ(game_.GetReadablePath("Block.S01"), "G:\\Block.S01");
}

TEST_F(FileLocations, ReadOnlyFileOrFolderMovesToTheUserFolder) {
  // A settings file marked read-only is replaced by the user folder's, for
  // writing and for reading.
  Put(root_ / "game/Block.INI", "System.ScreenMode=1\r\n");
  stdfs::permissions(root_ / "game/Block.INI", stdfs::perms::owner_read);
  EXPECT_EQ(game_.GetWritablePath("Block.INI"), "W:\\HSK\\Block.INI");
  EXPECT_TRUE(stdfs::exists(root_ / "user/HSK/Block.INI"));
  EXPECT_EQ(game_.GetReadablePath("Block.INI"), "W:\\HSK\\Block.INI");

  // A program folder that takes no new files (a read-only medium).
  stdfs::permissions(root_ / "game", stdfs::perms::owner_read | stdfs::perms::owner_exec);
  EXPECT_EQ(game_.GetWritablePath("Block.SGV"), "W:\\HSK\\Block.SGV");
  EXPECT_FALSE(stdfs::exists(root_ / "game/Block.SGV"));

  // Nowhere to write: an empty path.
  stdfs::permissions(root_ / "user/HSK", stdfs::perms::owner_read | stdfs::perms::owner_exec);
  EXPECT_EQ(game_.GetWritablePath("Block.SPL"), "");
  stdfs::permissions(root_ / "user/HSK", stdfs::perms::owner_all);
  EXPECT_EQ(game_.GetReadablePath("Block.SPL"), "");
}

TEST_F(FileLocations, FolderIsNeverAFile) {
  stdfs::create_directories(root_ / "game/Block.S02");
  EXPECT_EQ(game_.GetReadablePath("Block.S02"), "");
  EXPECT_EQ(game_.GetWritablePath("Block.S02"), "W:\\HSK\\Block.S02");
}

TEST_F(FileLocations, FileExistsSeesDiskAndArchives) {
  Put(root_ / "game/here.txt", "x");
  EXPECT_TRUE(HGameSystem::FileExists("here.txt"));
  EXPECT_TRUE(HGameSystem::FileExists("HERE.TXT"));
  EXPECT_FALSE(HGameSystem::FileExists("gone.txt"));
  EXPECT_FALSE(HGameSystem::FileExists(""));
}

}  // namespace
}  // namespace hestrel
