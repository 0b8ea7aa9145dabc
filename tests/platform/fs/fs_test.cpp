#include "platform/fs/fs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hestrel::platform::fs {
namespace {

namespace stdfs = std::filesystem;

// Shift-JIS spellings used below. ソ and 表 have 0x5C ('\') as their trail byte.
const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";  // ソース
// The host paths below spell the same names in readable characters, so pairing them with these
// bytes checks the character conversion as well as the path rules.
const std::string kTable = "\x95\x5C";                    // 表

// G:, W: and T: on fresh folders under one temporary directory, and the
// current directory at G:\. The previous drive roots and the default current
// directory come back afterwards.
class FsTest : public ::testing::Test {
 protected:
  // The roots are saved before the first SetDriveRoot, and the folders are made before
  // SetCurrentDirectory, which refuses a folder that does not exist.
  void SetUp() override {
    for (char d : {'G', 'W', 'T'}) saved_.push_back(DriveRoot(d));
    std::string tmpl = (stdfs::temp_directory_path() / "hestrel-fs-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable buffer; afterwards the string
    // holds the name of the new folder.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    for (const char* sub : {"game", "user", "temp"}) stdfs::create_directory(base_ / sub);
    SetDriveRoot('G', Host("game"));
    SetDriveRoot('W', Host("user"));
    SetDriveRoot('T', Host("temp"));
    ASSERT_TRUE(SetCurrentDirectory("G:\\"));
  }
  // A test may have cleared the root of G: or moved to another drive. The current directory is
  // therefore reset while the temporary folders still exist, then the roots are restored, and the
  // tree is removed last.
  void TearDown() override {
    SetDriveRoot('G', Host("game"));  // so that the default G:\ can be made current again
    EXPECT_TRUE(SetCurrentDirectory("G:\\"));
    SetDriveRoot('G', saved_[0]);
    SetDriveRoot('W', saved_[1]);
    SetDriveRoot('T', saved_[2]);
    std::error_code ec;
    // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
    stdfs::remove_all(base_, ec);
  }

  // A host path under the temporary directory; rel uses '/' and raw bytes.
  std::string Host(const std::string& rel) const {
    // Joining an empty path would add a trailing separator, so the base folder is returned by
    // itself.
    return rel.empty() ? base_.string() : (base_ / rel).string();
  }
  void Put(const std::string& rel, const std::string& bytes) const {
    stdfs::create_directories(stdfs::path(Host(rel)).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the next call looks. An existing file is replaced.
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Raw(const std::string& rel) const {
    // A file that cannot be opened also gives an empty string, so tests that care whether a file
    // is there ask stdfs::exists.
    std::ifstream in(Host(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The game folder the mapping cases look in.
  void MakeGameTree() const {
    // Case.txt and CASE.txt must be two files, so the tree needs a host file system that tells
    // case apart.
    for (const char* rel : {"game/data/BG01.bmp", "game/data/sub/x.txt", "game/ソース.txt",
                            "game/表/inner.txt", "game/Case.txt", "game/CASE.txt"})
      Put(rel, "x");
    Put("game/" + kTable + ".bin", "raw");  // a raw Shift-JIS name on disk
  }
  // Reads until Read returns 0, which also happens for a file opened only for writing. The chunk
  // size lets a test decide where each request ends.
  static std::string ReadRest(File& f, size_t chunk = 1 << 16) {
    std::string out;
    std::vector<char> buf(chunk);
    while (size_t n = f.Read(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
  }

  stdfs::path base_;
  // Filled in the order G, W, T, which TearDown relies on when it indexes the roots.
  std::vector<std::string> saved_;
};

TEST_F(FsTest, MapsEnginePathsToHostPaths) {
  MakeGameTree();
  struct Case {
    std::string path;
    bool forCreate;
    std::optional<std::string> host;  // relative to the temporary directory
  };
  // Without the create flag the whole path must exist. With it only the last component may be
  // missing: "G:\DATA\new.bin" finds the folder "data" and keeps "new.bin" as spelled, while
  // "G:\nodir\new.bin" has no result. An existing file is still matched without regard to case, so
  // "bg01.bmp" gives BG01.bmp and not a second file. Extra ".." steps stop at the drive root.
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
    SCOPED_TRACE(c.path + (c.forCreate ? " (create)" : ""));
    // For "G:\case.txt" neither variant is exact, so CASE.txt wins: its second byte 0x41 sorts
    // before the 0x61 in Case.txt.
    auto host = ToHost(c.path, c.forCreate);
    if (c.host) {
      EXPECT_EQ(host, Host(*c.host));
    } else {
      EXPECT_EQ(host, std::nullopt);
    }
  }
}

TEST_F(FsTest, CurrentDirectoryAnchorsRelativePaths) {
  MakeGameTree();
  EXPECT_EQ(CurrentDirectory(), "G:\\");
  // Matching ignores case, yet CurrentDirectory reports the name as it was given, not as it is on
  // disk.
  ASSERT_TRUE(SetCurrentDirectory("G:\\DATA"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA");
  EXPECT_EQ(ToHost("sub\\x.txt"), Host("game/data/sub/x.txt"));
  // With a drive but no separator after it, the path continues from G:\DATA and not from the top
  // of G:.
  EXPECT_EQ(ToHost("G:BG01.bmp"), Host("game/data/BG01.bmp"));
  EXPECT_EQ(ToHost("..\\" + kSource + ".txt"), Host("game/ソース.txt"));
  EXPECT_EQ(ToHost("\\" + kSource + ".txt"), Host("game/ソース.txt"));

  // The three failures are a missing folder, a file and a drive without a root. None of them may
  // disturb the directory set before.
  EXPECT_FALSE(SetCurrentDirectory("G:\\nope"));
  EXPECT_FALSE(SetCurrentDirectory("G:\\data\\BG01.bmp"));
  EXPECT_FALSE(SetCurrentDirectory("C:\\"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA");
  // The path is taken relative to G:\DATA, and its ".." is resolved before it is stored, so no
  // dots show up in CurrentDirectory.
  ASSERT_TRUE(SetCurrentDirectory("sub\\..\\sub"));
  EXPECT_EQ(CurrentDirectory(), "G:\\DATA\\sub");
  ASSERT_TRUE(SetCurrentDirectory("W:\\"));
  // The drive comes from the current directory, so after the move to W: the same leading separator
  // leads to the user folder.
  EXPECT_EQ(ToHost("\\data", true), Host("user/data"));
}

TEST_F(FsTest, DriveRootsAndTheirDefaults) {
  // A lower-case letter and a trailing "/" are both accepted, and DriveRoot gives the path back
  // without the slash.
  SetDriveRoot('g', Host("game") + "/");
  EXPECT_EQ(DriveRoot('G'), Host("game"));
  EXPECT_EQ(DriveRoot('C'), "");

  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldTmp = std::getenv("TMPDIR");
  // The text is copied now because setenv may invalidate what getenv returned.
  std::string xdg = oldXdg ? oldXdg : "", tmp = oldTmp ? oldTmp : "";
  setenv("XDG_DATA_HOME", Host("xdg").c_str(), 1);
  setenv("TMPDIR", Host("tmpdir").c_str(), 1);
  // An empty root selects the default: XDG_DATA_HOME plus "/hestrel" for W: and TMPDIR for T:. For
  // G: it means no root at all, and then even "G:\" has no host path.
  SetDriveRoot('W', "");
  SetDriveRoot('T', "");
  EXPECT_EQ(DriveRoot('W'), Host("xdg") + "/hestrel");
  EXPECT_EQ(DriveRoot('t'), Host("tmpdir"));
  SetDriveRoot('G', "");
  EXPECT_EQ(DriveRoot('G'), "");
  EXPECT_EQ(ToHost("G:\\"), std::nullopt);

  // The user folder is created by the first write into it, not before.
  EXPECT_FALSE(stdfs::exists(Host("xdg")));
  // The probe answers yes although neither "xdg" nor "xdg/hestrel" exists yet, and it must find
  // that out without creating them.
  EXPECT_TRUE(ProbeWritable("W:\\settings.ini"));
  EXPECT_FALSE(stdfs::exists(Host("xdg")));
  const std::string text = "k=v";
  EXPECT_TRUE(WriteAll("W:\\settings.ini", text.data(), text.size()));
  EXPECT_EQ(Raw("xdg/hestrel/settings.ini"), "k=v");

  // The old pointers are only compared with null here. A variable that was unset is removed again
  // instead of being left empty.
  oldXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldTmp ? setenv("TMPDIR", tmp.c_str(), 1) : unsetenv("TMPDIR");
}

TEST_F(FsTest, UserAndTemporaryFoldersAreNotMadeInAFolderWithoutWriteBits) {
  // Root may write anywhere; the folder's mode decides, as for the program
  // folder.
  stdfs::create_directory(Host("locked"));
  // Both roots lie one level below the locked folder and do not exist yet, so each call has to
  // create its root first, and that is the step that must be refused.
  SetDriveRoot('W', Host("locked/hestrel"));
  SetDriveRoot('T', Host("locked/tmp"));
  ASSERT_EQ(chmod(Host("locked").c_str(), 0555), 0);
  EXPECT_FALSE(ProbeWritable("W:\\settings.ini"));
  EXPECT_FALSE(WriteAll("W:\\settings.ini", "k", 1));
  EXPECT_FALSE(MakeDirectory("W:\\HSK"));
  EXPECT_EQ(MakeTempFile("YNE"), std::nullopt);
  EXPECT_FALSE(stdfs::exists(Host("locked/hestrel")));
  EXPECT_FALSE(stdfs::exists(Host("locked/tmp")));

  // With the write bits back the same calls succeed, so the mode alone caused the failures. An
  // ordinary user also needs them for the removal in TearDown.
  ASSERT_EQ(chmod(Host("locked").c_str(), 0755), 0);
  EXPECT_TRUE(MakeDirectory("W:\\HSK"));
  EXPECT_TRUE(WriteAll("W:\\HSK\\settings.ini", "k", 1));
  EXPECT_EQ(Raw("locked/hestrel/HSK/settings.ini"), "k");
}

TEST_F(FsTest, QueriesOnFilesAndDirectories) {
  Put("game/data/BG01.bmp", "12345");
  Put("game/empty.txt", "");
  struct Case {
    std::string path;
    bool exists, isDir, isFile;
    // No value for a directory or a missing path, which keeps them apart from an empty file of
    // size 0.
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
    // A missing path and a drive without a root also count as not read-only.
    EXPECT_FALSE(IsReadOnly(c.path));
  }
}

TEST_F(FsTest, ListsEntriesAsShiftJisThatMapBack) {
  MakeGameTree();
  Put("game/\xF0\x9F\x98\x80.txt", "");  // an emoji: no CP932 form
  Put("game/\xC2\xA5.txt", "");          // U+00A5 would become a 0x5C separator

  // The two names put above are absent, because a listing gives only names that can be spelled in
  // Shift-JIS and handed back.
  const std::vector<std::string> expected = {"CASE.txt", "Case.txt", "data",
                                             kSource + ".txt", kTable, kTable + ".bin"};
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  const auto names = ListDirectory("G:\\");
  // The vectors are compared whole, so the order matters too: strings compare by unsigned bytes,
  // which puts the names starting with 0x83 and 0x95 after the ASCII ones.
  EXPECT_EQ(names, sorted);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Exists("G:\\" + name));
  }
  EXPECT_EQ(ListDirectory("G:\\" + kTable), std::vector<std::string>{"inner.txt"});
  // A file and a missing folder give an empty list, the same answer as an empty folder.
  EXPECT_TRUE(ListDirectory("G:\\Case.txt").empty());
  EXPECT_TRUE(ListDirectory("G:\\none").empty());
}

TEST_F(FsTest, MakeDirectoryDeleteFileRename) {
  Put("game/a.txt", "A");
  EXPECT_TRUE(MakeDirectory("G:\\" + kSource));
  EXPECT_TRUE(stdfs::is_directory(Host("game/ソース")));
  // An existing folder is a failure, and so is a missing parent, since only the last component is
  // created.
  EXPECT_FALSE(MakeDirectory("G:\\" + kSource));
  EXPECT_FALSE(MakeDirectory("G:\\no\\sub"));

  EXPECT_TRUE(Rename("G:\\A.TXT", "G:\\" + kSource + "\\b.txt"));
  EXPECT_EQ(Raw("game/ソース/b.txt"), "A");
  Put("game/c.txt", "C");
  // "B.TXT" matches the existing b.txt, so a destination that differs only in case is not taken
  // for a free name.
  EXPECT_FALSE(Rename("G:\\c.txt", "G:\\" + kSource + "\\B.TXT"));  // destination exists
  EXPECT_FALSE(Rename("G:\\none.txt", "G:\\d.txt"));

  EXPECT_FALSE(DeleteFile("G:\\" + kSource));  // a directory
  EXPECT_FALSE(DeleteFile("G:\\none.txt"));
  // The host decides on deletion by the folder's permissions, so the refusal has to come from a
  // look at the file's own mode.
  chmod(Host("game/c.txt").c_str(), 0444);
  EXPECT_FALSE(DeleteFile("G:\\c.txt"));
  chmod(Host("game/c.txt").c_str(), 0644);
  EXPECT_TRUE(DeleteFile("G:\\C.TXT"));
  EXPECT_FALSE(stdfs::exists(Host("game/c.txt")));
}

TEST_F(FsTest, OnlyRegularFilesOpenAndModesAreChecked) {
  Put("game/data/f.txt", "old");
  File f;
  for (const char* mode : {"r", "rb", "r+", "w", "a+"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\data", mode));
    EXPECT_FALSE(f.IsOpen());
  }
  // A mode is one of the known openings with at most one "+" and one of "b" or "t". "aw" fails by
  // itself but is accepted as "aw+" in the mode table below.
  for (const char* mode : {"", "x", "rw", "r++", "rbt", "wa", "aw", "r+b+", "R"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\data\\f.txt", mode));
  }
  EXPECT_FALSE(f.Open("G:\\data\\f.txt", nullptr));
  for (const char* mode : {"r", "r+"}) EXPECT_FALSE(f.Open("G:\\data\\none.txt", mode));
  // The content proves that rejected modes such as "wa" never got as far as truncating, and the
  // next check that "r+" does not create files.
  EXPECT_EQ(Raw("game/data/f.txt"), "old");
  EXPECT_FALSE(stdfs::exists(Host("game/data/none.txt")));
}

TEST_F(FsTest, ReadOnlyFilesRefuseWritingEvenForRoot) {
  Put("game/ro.dat", "keep");
  ASSERT_EQ(chmod(Host("game/ro.dat").c_str(), 0444), 0);
  EXPECT_TRUE(IsReadOnly("G:\\RO.DAT"));
  EXPECT_FALSE(ProbeWritable("G:\\ro.dat"));
  File f;
  // All of these ask for write access. The mode bits are what counts, as root would otherwise pass
  // the host's permission check.
  for (const char* mode : {"w", "wb", "a", "r+", "w+", "aw+"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\ro.dat", mode));
  }
  ASSERT_TRUE(f.Open("G:\\ro.dat", "r"));
  EXPECT_EQ(ReadRest(f), "keep");
  // A write through a read-only handle stores nothing and reports 0 bytes.
  EXPECT_EQ(f.Write("x", 1), 0u);
  f.Close();
  EXPECT_EQ(Raw("game/ro.dat"), "keep");
}

// Every mode: write "x\n", seek to 0, write "y", then read from 0.
TEST_F(FsTest, OpenModesWriteAppendAndRead) {
  struct Case {
    const char* mode;
    std::string onDisk;  // afterwards
    std::string readBack;
  };
  // Traced for "a+": "old" gains "x\r\n", the seek to 0 does not move the next append, and "y"
  // follows, giving "oldx\r\ny"; reading turns the pair back into "\n". For "r+b", "x\n" covers
  // "ol" and "y" replaces "x", leaving "y\nd".
  const Case cases[] = {
      {"w", "y\r\n", ""},
      {"wt", "y\r\n", ""},
      {"wb", "y\n", ""},
      {"w+", "y\r\n", "y\n"},
      {"w+b", "y\n", "y\n"},
      {"wb+", "y\n", "y\n"},
      {"a", "oldx\r\ny", ""},
      {"ab", "oldx\ny", ""},
      {"a+", "oldx\r\ny", "oldx\ny"},
      {"a+b", "oldx\ny", "oldx\ny"},
      {"aw+", "oldx\r\ny", "oldx\ny"},
      {"aw+b", "oldx\ny", "oldx\ny"},
      {"r", "old", "old"},
      {"r+", "y\r\n", "y\n"},
      {"r+b", "y\nd", "y\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each round starts again from "old", because the previous mode has changed the file.
    Put("game/m.txt", "old");
    File f;
    ASSERT_TRUE(f.Open("G:\\M.txt", c.mode));
    f.Write("x\n", 2);
    ASSERT_TRUE(f.Seek(0, SEEK_SET));
    f.Write("y", 1);
    ASSERT_TRUE(f.Seek(0, SEEK_SET));
    EXPECT_EQ(ReadRest(f), c.readBack);
    f.Close();
    EXPECT_EQ(Raw("game/m.txt"), c.onDisk);
  }
  // The create modes make missing files.
  for (const char* mode : {"w", "a", "aw+"}) {
    SCOPED_TRACE(mode);
    stdfs::remove(Host("game/m.txt"));
    File f;
    EXPECT_TRUE(f.Open("G:\\m.txt", mode));
    EXPECT_TRUE(stdfs::exists(Host("game/m.txt")));
  }
}

TEST_F(FsTest, TextModeStoresCrLfAndReadsItBackAsLf) {
  // Holds a bare LF, a CR LF pair and byte 26. On writing, every LF gets a CR, so the pair becomes
  // CR CR LF and the size grows from 8 to 10. On reading, only the CR directly before the LF is
  // dropped, which restores the text.
  const std::string text = "a\nb\r\n\x1A c";
  File f;
  ASSERT_TRUE(f.Open("G:\\t.txt", "w"));
  EXPECT_EQ(f.Write(text.data(), text.size()), text.size());
  f.Close();
  EXPECT_EQ(Raw("game/t.txt"), "a\r\nb\r\r\n\x1A c");

  ASSERT_TRUE(f.Open("G:\\t.txt", "rt"));
  EXPECT_EQ(ReadRest(f), text);  // byte 26 does not end the file
  EXPECT_EQ(f.Tell(), 10);       // positions are raw offsets
  EXPECT_EQ(f.Remaining(), 0u);

  // Opened again without closing the "rt" pass first; binary mode shows the stored bytes
  // unchanged.
  ASSERT_TRUE(f.Open("G:\\t.txt", "rb"));
  EXPECT_EQ(ReadRest(f), "a\r\nb\r\r\n\x1A c");

  // Enough line feeds to go through the write buffer several times.
  const std::string lines(3 * File::kBufferSize + 1, '\n');
  ASSERT_TRUE(f.Open("G:\\t.txt", "w"));
  EXPECT_EQ(f.Write(lines.data(), lines.size()), lines.size());
  // Each LF counts twice because positions refer to the stored bytes, including those still
  // waiting in the buffer.
  EXPECT_EQ(f.Tell(), static_cast<int64_t>(2 * lines.size()));
  f.Close();
  std::string crlf;
  for (size_t i = 0; i < lines.size(); ++i) crlf += "\r\n";
  EXPECT_EQ(Raw("game/t.txt"), crlf);
  ASSERT_TRUE(f.Open("G:\\t.txt", "r"));
  EXPECT_EQ(ReadRest(f, 5), lines);
}

// A CR as the last byte of the read buffer, with and without its LF in the
// next fill, read in chunks that do and do not end on the CR.
TEST_F(FsTest, TextReadJoinsCrLfAcrossTheBufferBoundary) {
  const std::string pad(File::kBufferSize - 1, 'p');
  struct Case {
    std::string raw, text;
  };
  // In the first three cases a CR sits at index kBufferSize - 1, the end of the first fill. In the
  // last, the two paddings and the "q" put it at 2 * kBufferSize - 1, the end of the second.
  const Case cases[] = {
      {pad + "\r\nz", pad + "\nz"},
      {pad + "\rz\r", pad + "\rz\r"},
      {pad + "\r\r\n", pad + "\r\n"},
      {pad + "q" + pad + "\r\n", pad + "q" + pad + "\n"},
  };
  for (size_t chunk : {size_t{1}, size_t{7}, File::kBufferSize - 1, File::kBufferSize,
                       3 * File::kBufferSize}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ", " + std::to_string(c.raw.size()) +
                   " bytes");
      Put("game/b.txt", c.raw);
      File f;
      ASSERT_TRUE(f.Open("G:\\b.txt", "r"));
      EXPECT_EQ(ReadRest(f, chunk), c.text);
      // The position must reach the raw size, counting the CRs dropped on the way.
      EXPECT_EQ(f.Tell(), static_cast<int64_t>(c.raw.size()));
    }
  }
}

TEST_F(FsTest, SeekTellSizeAndRemaining) {
  Put("game/s.bin", "0123456789");
  File f;
  ASSERT_TRUE(f.Open("G:\\s.bin", "r+b"));
  EXPECT_EQ(f.Size(), 10u);
  ASSERT_TRUE(f.Seek(3, SEEK_SET));
  EXPECT_EQ(f.Remaining(), 7u);
  char c[2];
  ASSERT_EQ(f.Read(c, 2), 2u);
  EXPECT_EQ(std::string(c, 2), "34");
  // Two before the end of ten bytes is 8. The next seek would go to -12, so it fails and the
  // position remains 8.
  ASSERT_TRUE(f.Seek(-2, SEEK_END));
  EXPECT_EQ(f.Tell(), 8);
  EXPECT_FALSE(f.Seek(-20, SEEK_CUR));
  EXPECT_EQ(f.Tell(), 8);
  EXPECT_FALSE(f.Seek(0, 42));
  // A write past the end, still buffered, counts in the size.
  ASSERT_TRUE(f.Seek(12, SEEK_SET));
  EXPECT_EQ(f.Write("ab", 2), 2u);
  EXPECT_EQ(f.Size(), 14u);
  EXPECT_EQ(f.Remaining(), 0u);
  // A read after a write without a seek sees the written bytes.
  ASSERT_TRUE(f.Seek(0, SEEK_SET));
  EXPECT_EQ(f.Write("AB", 2), 2u);
  ASSERT_EQ(f.Read(c, 2), 2u);
  EXPECT_EQ(std::string(c, 2), "23");
  f.Close();
  // The gap between the old end at 10 and the write at 12 reads as zeros. The length is passed
  // because a plain literal would stop at the first zero.
  EXPECT_EQ(Raw("game/s.bin"), std::string("AB23456789\0\0ab", 14));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Tell(), -1);

  // Appending moves the position to the new end, wherever it was.
  ASSERT_TRUE(f.Open("G:\\s.bin", "ab"));
  EXPECT_EQ(f.Write("z", 1), 1u);
  EXPECT_EQ(f.Tell(), 15);
  EXPECT_EQ(f.Remaining(), 0u);
}

TEST_F(FsTest, WholeFilesAreBinary) {
  std::string bytes;
  // Multiplying by 7 visits all 256 byte values in turn, and the length, five past three buffers,
  // leaves a partial last block.
  for (size_t i = 0; i < 3 * File::kBufferSize + 5; ++i) bytes += static_cast<char>(i * 7 % 256);
  ASSERT_TRUE(WriteAll("G:\\" + kSource + ".dat", bytes.data(), bytes.size()));
  EXPECT_EQ(Raw("game/ソース.dat"), bytes);
  std::vector<uint8_t> out;
  ASSERT_TRUE(ReadAll("G:\\" + kSource + ".DAT", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), bytes);

  ASSERT_TRUE(WriteAll("G:\\" + kSource + ".dat", "\r\n\x1A", 3));  // truncates
  ASSERT_TRUE(ReadAll("G:\\" + kSource + ".dat", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "\r\n\x1A");
  // An empty write makes an empty file. The vector still holds three bytes at this point, so
  // ReadAll has to clear it.
  ASSERT_TRUE(WriteAll("G:\\empty", "", 0));
  ASSERT_TRUE(ReadAll("G:\\empty", out));
  EXPECT_TRUE(out.empty());

  // A missing file, a folder and a missing parent folder are reported as failures.
  EXPECT_FALSE(ReadAll("G:\\none", out));
  EXPECT_FALSE(ReadAll("G:\\", out));
  EXPECT_FALSE(WriteAll("G:\\nodir\\x", "x", 1));
}

TEST_F(FsTest, ProbeWritableLeavesFilesAlone) {
  Put("game/keep.dat", "precious");
  Put("game/data/x", "");
  const std::string keep = Host("game/keep.dat");
  // A modification time well in the past, so that any write or touch by the probe would show as a
  // newer one.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, keep.c_str(), old, 0), 0);

  EXPECT_TRUE(ProbeWritable("G:\\KEEP.dat"));
  struct stat st;
  ASSERT_EQ(stat(keep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_size, 8);
  EXPECT_EQ(Raw("game/keep.dat"), "precious");

  // For a folder the probe is about the folder itself; for a missing file it depends on the folder
  // that would hold it, which must exist.
  EXPECT_TRUE(ProbeWritable("G:\\data"));
  EXPECT_TRUE(ProbeWritable("G:\\data\\new.txt"));
  EXPECT_FALSE(ProbeWritable("G:\\nodir\\new.txt"));
  EXPECT_FALSE(ProbeWritable("C:\\new.txt"));
  std::set<std::string> left;
  for (const auto& e : stdfs::directory_iterator(Host("game/data")))
    left.insert(e.path().filename());
  // Only the file put there at the start remains, so probing for new.txt left nothing behind.
  EXPECT_EQ(left, std::set<std::string>{"x"});
}

TEST_F(FsTest, TempFilesAreNewUniqueAndInT) {
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    auto name = MakeTempFile("YNE");
    ASSERT_TRUE(name);
    // rfind with start 0 can match only at the beginning, which makes this a test for the prefix.
    EXPECT_EQ(name->rfind("T:\\YNE", 0), 0u) << *name;
    // Without the create flag ToHost finds only what exists, so the file must already have been
    // made, not just named.
    auto host = ToHost(*name);
    ASSERT_TRUE(host);
    EXPECT_EQ(stdfs::path(*host).parent_path().string(), Host("temp"));
    EXPECT_EQ(FileSize(*name), 0u);
    names.insert(*name);
  }
  // The set drops duplicates, so five entries mean five different names.
  EXPECT_EQ(names.size(), 5u);
  // The prefix has a 0x5C trail byte, which must not be mistaken for a separator. The real "\" in
  // the last call is refused.
  auto sjis = MakeTempFile(kSource);
  ASSERT_TRUE(sjis);
  EXPECT_TRUE(IsRegularFile(*sjis));
  EXPECT_EQ(MakeTempFile("a\\b"), std::nullopt);
}

}  // namespace
}  // namespace hestrel::platform::fs
