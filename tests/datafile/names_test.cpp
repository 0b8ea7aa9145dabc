// The name functions of the data-file object: full names, parent folders,
// pure names, suffixes, lower-casing and the base directory.
#include <gtest/gtest.h>

#include <string>

#include "datafile/datafile.h"

namespace hestrel {
namespace {

// ソ and 表 have 0x5C ('\') as their trail byte, ア has 0x41 ('A').
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";
const std::string kA = "\x83\x41";

class BaseDirTest : public ::testing::Test {
 protected:
  void TearDown() override { CDataFile::SetCurrentDir("G:\\"); }
};

TEST_F(BaseDirTest, MakeFullNameAgainstAFolderAndARoot) {
  struct Row {
    std::string name, underFolder, underRoot;
  };
  const Row rows[] = {
      {"./a.txt", "C:\\G\\a.txt", "C:\\a.txt"},
      {".\\a.txt", "C:\\G\\a.txt", "C:\\a.txt"},
      {"/a.txt", "C:\\G\\a.txt", "C:\\a.txt"},  // a leading separator stays relative
      {"\\\\x", "\\\\x", "\\\\x"},
      {"a.txt", "C:\\G\\a.txt", "C:\\a.txt"},
      {"../a.txt", "C:\\a.txt", "C:\\a.txt"},  // at the root the base stays
      {"..\\..\\a.txt", "C:\\a.txt", "C:\\a.txt"},
      {"./../a/b", "C:\\a\\b", "C:\\a\\b"},
      {"./", "C:\\G\\", "C:\\"},
      {"..", "C:\\G\\..", "C:\\.."},  // no separator after it: not a parent step
      {"d/../a", "C:\\G\\d\\..\\a", "C:\\d\\..\\a"},
      {"C:/x/y.dat", "C:\\x\\y.dat", "C:\\x\\y.dat"},
      {"dir/D:x", "dir\\D:x", "dir\\D:x"},  // a ':' anywhere keeps the name
      {"\\\\s\\h\\a", "\\\\s\\h\\a", "\\\\s\\h\\a"},
      {"\\\\s/h/a", "\\\\s\\h\\a", "\\\\s\\h\\a"},
      {kSo + "\\a", "C:\\G\\" + kSo + "\\a", "C:\\" + kSo + "\\a"},
      {"./" + kSo + "/a", "C:\\G\\" + kSo + "\\a", "C:\\" + kSo + "\\a"},
      {kSo + "/" + kHyo + "/x", "C:\\G\\" + kSo + "\\" + kHyo + "\\x",
       "C:\\" + kSo + "\\" + kHyo + "\\x"},
  };
  for (const char* base : {"C:\\G\\", "C:\\"}) {
    CDataFile::SetCurrentDir(base);
    for (const Row& r : rows) {
      const std::string& want = std::string(base) == "C:\\" ? r.underRoot : r.underFolder;
      EXPECT_EQ(CDataFile::MakeFullName(r.name), want) << "base " << base << ", name " << r.name;
    }
  }
}

TEST_F(BaseDirTest, SetCurrentDirAppendsASeparatorUnlessOneEndsIt) {
  struct Row {
    std::string dir, want;
  };
  const Row rows[] = {
      {"C:\\G", "C:\\G\\"},
      {"C:\\G\\", "C:\\G\\"},
      {"C:\\G/", "C:\\G/"},
      {"C:\\" + kSo, "C:\\" + kSo + "\\"},  // the trail byte 0x5C does not end it
  };
  for (const Row& r : rows) {
    CDataFile::SetCurrentDir(r.dir);
    EXPECT_EQ(CDataFile::GetCurrentDir(), r.want) << r.dir;
  }
  CDataFile::SetCurrentDir("");
  EXPECT_EQ(CDataFile::GetCurrentDir(), "C:\\" + kSo + "\\");
}

TEST(DataFileNames, GetParentDir) {
  struct Row {
    std::string path;
    int result;
    std::string after;
  };
  const Row rows[] = {
      {"C:\\a\\b\\c.txt", 0, "C:\\a\\b\\"},
      {"C:\\a\\b\\", 0, "C:\\a\\"},
      {"C:/a/b", 0, "C:/a/"},
      {"C:\\", 1, "C:\\"},
      {"", 1, ""},
      {"C:", 0, "C:\\"},  // no separator: the whole path is taken as a folder
      {"abc", 0, "abc\\"},
      {"\\\\s\\h\\a", 0, "\\\\s\\h\\"},
      {"\\\\s\\h\\", 1, "\\\\s\\h\\"},  // the share of a network name is its root
      {"\\\\", 1, "\\\\"},
      {"C:\\a\\" + kSo + "b", 0, "C:\\a\\"},
      {"C:\\" + kSo + "\\", 0, "C:\\"},
      {kSo + "b", 0, kSo + "b\\"},
  };
  for (const Row& r : rows) {
    std::string p = r.path;
    EXPECT_EQ(CDataFile::GetParentDir(p), r.result) << r.path;
    EXPECT_EQ(p, r.after) << r.path;
  }
}

TEST(DataFileNames, PureNameAndSuffix) {
  struct Row {
    std::string path, pure, suffix;
  };
  const Row rows[] = {
      {"dir.x\\name", "name", ""},
      {"a.b.hse", "a.b.hse", "hse"},
      {"C:\\d/e.TXT", "e.TXT", "TXT"},
      {"C:\\" + kSo, kSo, ""},
      {kSo + "b.txt", kSo + "b.txt", "txt"},
      {"x\\" + kHyo + ".yga", kHyo + ".yga", "yga"},
      {"a.", "a.", ""},
      {"x\\", "", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CDataFile::GetPureFileNameOf(r.path), r.pure) << r.path;
    EXPECT_EQ(CDataFile::GetSuffixOf(r.path), r.suffix) << r.path;
  }
}

TEST(DataFileNames, ToLowerKeepsDoubleByteCharacters) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"IMG\\A.BMP", "img\\a.bmp"},
      {kA + "B", kA + "b"},
      {kHyo + "A", kHyo + "a"},
      {"\xB1" "A", "\xB1" "a"},  // a half-width kana is a single byte
      {"A\x83", "a\x83"},        // a lead byte at the end
  };
  for (const Row& r : rows) {
    std::string s = r.in;
    CDataFile::ToLower(s);
    EXPECT_EQ(s, r.out) << r.in;
  }
}

}  // namespace
}  // namespace hestrel
