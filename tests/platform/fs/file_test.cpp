// The C-runtime-style file: modes, text mode, buffering, positions and
// whole files.
#include "platform/fs/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/fs_rig.h"
#include "platform/fs/host_paths.h"

namespace hestrel::platform::fs {
namespace {

using namespace fs_test;

TEST_F(FsTest, OnlyRegularFilesOpenAndModesAreChecked) {
  Put("game/data/f.txt", "old");
  // One object serves all the attempts, so a failed Open must leave it closed and fit for the next
  // one.
  File f;
  for (const char* mode : {"r", "rb", "r+", "w", "a+"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\data", mode));
    EXPECT_FALSE(f.IsOpen());
  }
  // Each string breaks the mode grammar: no first letter, an unknown or upper-case one, two of
  // them, a repeated "+", or both "b" and "t". "aw" is refused although "aw+" is a valid mode.
  for (const char* mode : {"", "x", "rw", "r++", "rbt", "wa", "aw", "r+b+", "R"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\data\\f.txt", mode));
  }
  EXPECT_FALSE(f.Open("G:\\data\\f.txt", nullptr));
  for (const char* mode : {"r", "r+"}) EXPECT_FALSE(f.Open("G:\\data\\none.txt", mode));
  // A bad mode that contains "w" must be rejected before the file is touched, or "old" would
  // already be truncated.
  EXPECT_EQ(Raw("game/data/f.txt"), "old");
  EXPECT_FALSE(stdfs::exists(Host("game/data/none.txt")));
}

TEST_F(FsTest, ReadOnlyFilesRefuseWritingEvenForRoot) {
  Put("game/ro.dat", "keep");
  ASSERT_EQ(chmod(Host("game/ro.dat").c_str(), 0444), 0);
  EXPECT_TRUE(IsReadOnly("G:\\RO.DAT"));
  EXPECT_FALSE(ProbeWritable("G:\\ro.dat"));
  File f;
  // "w" and "w+" would empty the file on success, so the final check for "keep" also shows that
  // refusal comes before truncation.
  for (const char* mode : {"w", "wb", "a", "r+", "w+", "aw+"}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(f.Open("G:\\ro.dat", mode));
  }
  ASSERT_TRUE(f.Open("G:\\ro.dat", "r"));
  EXPECT_EQ(ReadRest(f), "keep");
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
  // In "r+" the text "x\n" becomes "x\r\n" and covers all of "old"; "y" then replaces the "x". In
  // "r+b" only two bytes are covered, so the "d" survives. The append modes ignore the seek and
  // put "y" at the end.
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
    Put("game/m.txt", "old");
    File f;
    ASSERT_TRUE(f.Open("G:\\M.txt", c.mode));
    // The result is not checked because the loop includes "r", where the write is refused and the
    // file stays "old".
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
  // The eight bytes become ten on disk, since each LF gains a CR, even the one that already has a
  // CR before it. The space after \x1A keeps "c" out of the hex escape.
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

  // The object is still open from the "rt" pass; Open moves it to the new mode without a Close in
  // between.
  ASSERT_TRUE(f.Open("G:\\t.txt", "rb"));
  EXPECT_EQ(ReadRest(f), "a\r\nb\r\r\n\x1A c");

  // Enough line feeds to go through the write buffer several times.
  const std::string lines(3 * File::kBufferSize + 1, '\n');
  ASSERT_TRUE(f.Open("G:\\t.txt", "w"));
  EXPECT_EQ(f.Write(lines.data(), lines.size()), lines.size());
  // Tell counts the bytes as stored, two for each LF, and is right even before Close.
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
  // One byte short of a buffer, so whatever follows the padding is the last byte of the first
  // fill.
  const std::string pad(File::kBufferSize - 1, 'p');
  struct Case {
    std::string raw, text;
  };
  // The cases cover a CR whose LF comes in the next fill, lone CRs including one at the end of the
  // file, a CR before a CR LF pair, and a pair split at the end of the second fill.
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
      // ReadRest stops at the first Read that returns 0, so with one-byte chunks a held-back CR
      // must not yield an empty read before the end.
      EXPECT_EQ(ReadRest(f, chunk), c.text);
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
  ASSERT_TRUE(f.Seek(-2, SEEK_END));
  EXPECT_EQ(f.Tell(), 8);
  // From 8 this would land at -12. A failed seek leaves the position alone, and so does an unknown
  // origin.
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
  // Bytes 10 and 11 were skipped by the seek to 12 and read as zero. The explicit length 14 keeps
  // the string from ending at the first of them.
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
  // Since 7 and 256 share no factor, the pattern passes through all byte values before it repeats,
  // including those that text mode would change.
  for (size_t i = 0; i < 3 * File::kBufferSize + 5; ++i) bytes += static_cast<char>(i * 7 % 256);
  ASSERT_TRUE(WriteAll("G:\\" + kSource + ".dat", bytes.data(), bytes.size()));
  EXPECT_EQ(Raw("game/ソース.dat"), bytes);
  std::vector<uint8_t> out;
  ASSERT_TRUE(ReadAll("G:\\" + kSource + ".DAT", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), bytes);

  ASSERT_TRUE(WriteAll("G:\\" + kSource + ".dat", "\r\n\x1A", 3));  // truncates
  ASSERT_TRUE(ReadAll("G:\\" + kSource + ".dat", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "\r\n\x1A");
  // Writing zero bytes still creates the file, and ReadAll clears the three bytes left in the
  // vector by the previous read.
  ASSERT_TRUE(WriteAll("G:\\empty", "", 0));
  ASSERT_TRUE(ReadAll("G:\\empty", out));
  EXPECT_TRUE(out.empty());

  EXPECT_FALSE(ReadAll("G:\\none", out));
  EXPECT_FALSE(ReadAll("G:\\", out));
  // WriteAll creates a file but not a missing folder on G:.
  EXPECT_FALSE(WriteAll("G:\\nodir\\x", "x", 1));
}

}  // namespace
}  // namespace hestrel::platform::fs
