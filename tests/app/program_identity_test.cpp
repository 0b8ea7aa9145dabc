#include "app/program_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;

TEST(ProgramIdentity, PathRules) {
  const stdfs::path root = stdfs::temp_directory_path() / ("hestrel-id-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto touch = [&](const std::string& rel) {
    stdfs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << "x";
  };
  touch("one/Block.HSK");           // one program definition beside it
  touch("one/Game.HSK");            // ignored when another .HSK is there
  touch("folder/Game.hsk");         // only a Game.HSK: the folder is named like the program
  touch("two/a.hsk");
  touch("two/b.hsk");
  touch("two/Game.HSK");            // two candidates: falls back to Game.HSK
  touch("none/readme.txt");
  touch("lower/my.hsk");

  struct Case {
    const char* path;
    const char* folder;  // relative to root
    const char* file;
  };
  const std::vector<Case> cases = {
      {"one/Block.HSK", "one", "Block.exe"},
      {"lower/my.hsk", "lower", "my.exe"},
      {"folder/Game.hsk", "", "folder.exe"},
      {"one/Game.HSK", "", "one.exe"},
      {"one", "one", "Block.exe"},
      {"one/", "one", "Block.exe"},
      {"folder", "", "folder.exe"},
      {"two", "", "two.exe"},
      {"none", "", "none.exe"},
      {"Block.exe", "", "Block.exe"},  // need not exist
      {"Block", "", "Block.exe"},      // no dot: .exe is added
      {"one/readme.txt", "one", "readme.txt"},
  };
  for (const Case& c : cases) {
    auto id = ResolveProgram((root / c.path).string(), "hestrel", "");
    ASSERT_TRUE(id) << c.path;
    const stdfs::path folder = *c.folder ? root / c.folder : root;
    EXPECT_EQ(stdfs::path(id->hostFolder), folder) << c.path;
    EXPECT_EQ(id->fileName, c.file) << c.path;
  }

  // Only a PATH that names nothing on disk must find its definition file.
  for (const auto& [path, missing] : std::vector<std::pair<const char*, bool>>{
           {"Block.exe", true}, {"one/Block.HSK", false}, {"none/readme.txt", false},
           {"none", false}, {"one/Block.exe", true}}) {
    EXPECT_EQ(ResolveProgram((root / path).string(), "hestrel", "")->pathMissing, missing) << path;
  }

  // No PATH: a binary started under another name stands for that program;
  // under its own name it runs the bundled game.
  auto named = ResolveProgram("", (root / "one/MyGame").string(), "");
  ASSERT_TRUE(named);
  EXPECT_EQ(stdfs::path(named->hostFolder), root / "one");
  EXPECT_EQ(named->fileName, "MyGame.exe");
  auto demo = ResolveProgram("", "/usr/bin/hestrel", (root / "folder").string());
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->fileName, "folder.exe");
  std::string error;
  EXPECT_FALSE(ResolveProgram("", "hestrel", (root / "missing").string(), &error));
  EXPECT_FALSE(error.empty());
  stdfs::remove_all(root);
}

}  // namespace
}  // namespace hestrel
