/*
 * Checks how HIniFile reads, writes and removes key=value lines, looking at the exact bytes of the
 * file as well as the values returned. Put and Bytes reach the file through the host's file
 * system, while HIniFile is given the game path "G:\g.INI" for the same file. Within a test the
 * calls build on one another, so the expected bytes depend on the order of the steps. The
 * replacement hook shows the file's content just before a new version takes its place.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafile/temp_game.h"
#include "platform/app/errlog.h"
#include "platform/fs/file.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
// The number 1 in fixed point, so 5 * kOne is written as "5" and a stored "-12" reads back as -12
// * kOne.
constexpr FixedPoint kOne = 100000000;

class IniFile : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    dir_ = base_ / "game";
  }
  // Binary mode keeps CR and LF exactly as given. The temporary stream closes at the end of the
  // statement, so the bytes are in the file before HIniFile opens it.
  void Put(const std::string& bytes) { std::ofstream(dir_ / "g.INI", std::ios::binary) << bytes; }
  std::string Bytes() {
    std::ifstream in(dir_ / "g.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const std::string path_ = "G:\\g.INI";
  stdfs::path dir_;
};

TEST_F(IniFile, WritesAppendReplaceInPlaceAndRemoveEveryMatch) {
  struct Step {
    const char* what;
    std::function<void(const std::string&)> op;
    const char* bytes;  // the file afterwards
  };
  // Each step starts from the bytes the previous one left. The or-remove calls take the value and
  // then the default: 1 against 1 deletes the line, "3" against "2" writes it.
  const std::vector<Step> steps = {
      {"a missing file gets the one line",
       [](const std::string& p) { HIniFile::WriteNumber(p, "System.TextMode", 5 * kOne); },
       "System.TextMode=5\r\n"},
      {"a new key is appended",
       [](const std::string& p) { HIniFile::WriteString(p, "System.TextFont", "ABC"); },
       "System.TextMode=5\r\nSystem.TextFont=ABC\r\n"},
      {"a key that begins another is its own key",
       [](const std::string& p) { HIniFile::WriteNumber(p, "System.TextFontIsDefault", 0); },
       "System.TextMode=5\r\nSystem.TextFont=ABC\r\nSystem.TextFontIsDefault=0\r\n"},
      {"writing again replaces in place",
       [](const std::string& p) { HIniFile::WriteString(p, "System.TextMode", "a=b"); },
       "System.TextMode=a=b\r\nSystem.TextFont=ABC\r\nSystem.TextFontIsDefault=0\r\n"},
      {"or-remove with the default removes",
       [](const std::string& p) { HIniFile::WriteNumberOrRemove(p, "System.TextFontIsDefault", kOne, kOne); },
       "System.TextMode=a=b\r\nSystem.TextFont=ABC\r\n"},
      {"or-remove with another value writes",
       [](const std::string& p) { HIniFile::WriteStringOrRemove(p, "Game.x", "3", "2"); },
       "System.TextMode=a=b\r\nSystem.TextFont=ABC\r\nGame.x=3\r\n"},
      {"a negative number",
       [](const std::string& p) { HIniFile::WriteNumber(p, "Game.n", -12 * kOne); },
       "System.TextMode=a=b\r\nSystem.TextFont=ABC\r\nGame.x=3\r\nGame.n=-12\r\n"},
  };
  for (const Step& s : steps) {
    s.op(path_);
    EXPECT_EQ(Bytes(), s.bytes) << s.what;
  }
  FixedPoint n = 0;
  ASSERT_TRUE(HIniFile::ReadNumber(path_, "Game.n", n));
  EXPECT_EQ(n, -12 * kOne);
  std::string text;
  // The key ends at the first equals sign, so the line "System.TextMode=a=b" gives the value
  // "a=b".
  ASSERT_TRUE(HIniFile::ReadString(path_, "System.TextMode", text));
  EXPECT_EQ(text, "a=b");

  // Keys that could never be found again are refused; a value cannot add a line.
  HIniFile::WriteString(path_, "a=b", "1");
  HIniFile::WriteString(path_, "a\r\nb", "1");
  // The value is cut at its LF but keeps the CR before it. With the line's own ending the file
  // holds "one", CR, CR, LF, and reading takes off only the final CR LF, which leaves "one" and a
  // CR.
  HIniFile::WriteString(path_, "Game.v", "one\r\nGame.w=two");
  EXPECT_EQ(Bytes(),
            "System.TextMode=a=b\r\nSystem.TextFont=ABC\r\nGame.x=3\r\nGame.n=-12\r\nGame.v=one\r\r\n");
  ASSERT_TRUE(HIniFile::ReadString(path_, "Game.v", text));
  EXPECT_EQ(text, "one\r");

  // Both "k" lines go, while "kk" and the line without an equals sign stay as they were.
  Put("k=1\r\nno equals here\r\nk=2\r\nkk=3\r\n");
  HIniFile::RemoveKey(path_, "k");
  EXPECT_EQ(Bytes(), "no equals here\r\nkk=3\r\n");
}

TEST_F(IniFile, ReadsOnlyCrLfLinesAndKeepsLongLinesWhole) {
  const std::string longLine = "Game.long=" + std::string(2000, 'x');
  Put("a=1\nb=2\r\n" + longLine + "\r\nlast=9");
  std::string v;
  // A lone LF stays inside the line, so "a" holds "1\nb=2".
  ASSERT_TRUE(HIniFile::ReadString(path_, "a", v));
  EXPECT_EQ(v, "1\nb=2");
  // "b=2" does not begin a CR LF line, so it is part of the value of "a" and not a key.
  EXPECT_FALSE(HIniFile::ReadString(path_, "b", v));
  FixedPoint n = 7;
  ASSERT_TRUE(HIniFile::ReadNumber(path_, "last", n));
  EXPECT_EQ(n, 9 * kOne);

  // A write puts every line out again with CR LF: the lone LF becomes a full line ending, and
  // "last=9", which had none, gets one before the new key is appended.
  HIniFile::WriteNumber(path_, "new", kOne);
  EXPECT_EQ(Bytes(), "a=1\r\nb=2\r\n" + longLine + "\r\nlast=9\r\nnew=1\r\n");
}

// What the file holds each time a replacement is about to be renamed over it.
std::vector<std::string> g_beforeRename;
// At namespace scope because the hook below is a lambda without captures and can reach only
// globals.
std::filesystem::path g_watched;

TEST_F(IniFile, AWriteReplacesTheFileOnlyOnceTheNewOneIsComplete) {
  Put("a=1\r\nb=2\r\n");
  g_watched = dir_ / "g.INI";
  g_beforeRename.clear();
  platform::fs::SetReplacementHook([] {
    std::ifstream in(g_watched, std::ios::binary);
    g_beforeRename.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  HIniFile::WriteNumber(path_, "b", 3 * kOne);
  HIniFile::RemoveKey(path_, "a");
  // Taken out again so that later writes, here or in other tests, do not add to the record.
  platform::fs::SetReplacementHook(nullptr);
  // One entry for each call, both with the old content whole: the second already has b=3 from the
  // first call and still has the "a" that is about to be removed.
  const std::vector<std::string> before = {"a=1\r\nb=2\r\n", "a=1\r\nb=3\r\n"};
  EXPECT_EQ(g_beforeRename, before);
  EXPECT_EQ(Bytes(), "b=3\r\n");
  // Nothing is left beside it.
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir_)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"g.INI"});

  // A settings file made read-only is kept as it is.
  stdfs::permissions(dir_ / "g.INI", stdfs::perms::owner_read);
  // On POSIX systems a rename needs rights on the folder, not on the file it replaces, so the
  // file's read-only mode would not by itself stop a replacement.
  HIniFile::WriteNumber(path_, "c", kOne);
  EXPECT_EQ(Bytes(), "b=3\r\n");
}

TEST_F(IniFile, MissingFileAndEmptyPath) {
  FixedPoint n = 42;
  std::string s = "keep";
  // A failed read leaves the output variable alone, so a caller can put its default there
  // beforehand.
  EXPECT_FALSE(HIniFile::ReadNumber(path_, "x", n));
  EXPECT_FALSE(HIniFile::ReadString(path_, "x", s));
  EXPECT_EQ(n, 42);
  EXPECT_EQ(s, "keep");
  HIniFile::RemoveKey(path_, "x");
  EXPECT_FALSE(stdfs::exists(dir_ / "g.INI"));

  // Empties the log so that the message checked below can only come from this write.
  platform::ErrorLog::Clear();
  HIniFile::WriteNumber("", "x", kOne);
  EXPECT_EQ(platform::ErrorLog::Last(), "HIniFile::\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2.");
}

}  // namespace
}  // namespace hestrel
