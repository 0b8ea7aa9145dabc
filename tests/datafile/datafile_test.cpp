// The data-file object over files on disk and caller blocks: reading, the
// line and byte readers, tagged files, writing and temporary copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/datafile.h"
#include "datafile/pack_tools.h"
#include "datafile/temp_game.h"

namespace hestrel {
namespace {

using test_tools::TempGame;

// Both are two-byte Shift-JIS characters whose second byte, 0x5C, is also the code of '\\', so a
// path split byte by byte would break in the middle of them.
const std::string kSo = "\x83\x5C";   // ソ
const std::string kHyo = "\x95\x5C";  // 表

// Takes the length from GetSize(), so NUL bytes inside the data are kept. The object must hold an
// image, which is why callers assert a successful read or a non-null pointer first.
std::string Memory(const CDataFile& f) {
  return std::string(reinterpret_cast<const char*>(f.GetMemory()), f.GetSize());
}

// A tagged file of the content: the tag, then each byte with its halves
// swapped and XORed with the key.
std::string Tagged(const std::string& content) {
  std::string out = "YPK1";
  // For 'a' (0x61) the shifts give 0x610 | 0x06 = 0x616; the cast drops the bits above the low
  // byte, leaving 0x16 XORed with the key. Empty content gives the tag alone.
  for (unsigned char c : content)
    out.push_back(static_cast<char>(((c << 4) | (c >> 4)) ^ kScrambleKey));
  return out;
}

using DataFileRead = TempGame;

TEST_F(DataFileRead, ResultsAndImage) {
  Put("empty.txt", "");
  Put("three.bin", "YPK");
  Put("Img/A.BMP", "bmp");
  Put("ソ/表.txt", "sjis");  // stored under UTF-8 names on the host
  Put("sub/x.txt", "x");
  struct Row {
    std::string name;
    int result;
    std::string content;
  };
  // The two spellings of Img/A.BMP differ in case, separators and a leading "./" yet must reach
  // the same file. Result 1 means that no file could be opened, -1 that the name is empty, and 6
  // is expected for the two names starting with '!'.
  const Row rows[] = {
      {"empty.txt", 0, ""},
      {"three.bin", 0, "YPK"},  // too short to carry a tag
      {"img\\a.bmp", 0, "bmp"},
      {"./IMG/a.BMP", 0, "bmp"},
      {kSo + "\\" + kHyo + ".txt", 0, "sjis"},
      {"missing.txt", 1, ""},
      {"sub", 1, ""},  // a folder does not open as a file
      {"", -1, ""},
      {"!zz", 6, ""},
      {"!1000,20", 6, ""},  // never taken as a memory address
  };
  for (const Row& r : rows) {
    CDataFile f;
    EXPECT_EQ(f.Read(r.name), r.result) << r.name;
    // The name is kept exactly as passed in, without the base directory, and also after a failed
    // read.
    EXPECT_EQ(f.GetName(), r.name);
    if (r.result == 0) {
      ASSERT_NE(f.GetMemory(), nullptr) << r.name;
      EXPECT_EQ(Memory(f), r.content) << r.name;
      // This index is one past the data, so the image of a file needs a buffer of GetSize() + 1
      // bytes. An empty file therefore still has a non-null image, holding just the NUL.
      EXPECT_EQ(f.GetMemory()[f.GetSize()], 0) << "a NUL follows the data of " << r.name;
    } else {
      EXPECT_EQ(f.GetMemory(), nullptr) << r.name;
      EXPECT_EQ(f.GetSize(), 0u) << r.name;
    }
  }
}

TEST_F(DataFileRead, FileOf4GiBIsRefusedNotWrapped) {
  Put("huge.bin", "");
  std::error_code ec;
  // 2^32 is the first size that does not fit in 32 bits: cut to 32 bits it would become 0 and the
  // file would look empty. Passing ec turns a host that cannot make such a file into a skip
  // instead of an exception.
  std::filesystem::resize_file(Host("game/huge.bin"), uint64_t{1} << 32, ec);  // sparse
  if (ec) GTEST_SKIP() << "no sparse file: " << ec.message();
  CDataFile f;
  EXPECT_EQ(f.GetFileSize("huge.bin"), 0);
  EXPECT_EQ(f.GetSize(), uint64_t{1} << 32);
  // GetFileSize reports the full 64-bit size, but loading is refused with its own result, 3, and
  // leaves no image.
  EXPECT_EQ(f.Read("huge.bin"), 3);
  EXPECT_EQ(f.GetMemory(), nullptr);
}

TEST_F(DataFileRead, EmptyFileHasNoLines) {
  Put("empty.txt", "");
  CDataFile f;
  ASSERT_EQ(f.Read("empty.txt"), 0);
  std::string line;
  // 1 is the end of the data, not an error: an image exists but has no lines. Without an image the
  // result would be 3.
  EXPECT_EQ(f.ReadLine(line), 1);
}

TEST_F(DataFileRead, NamesAreTakenRelativeToTheBaseDirectory) {
  Put("data/x.txt", "inner");
  Put("top.txt", "top");
  // The base is given without a closing separator. "x.txt" then means G:\data\x.txt, while
  // "..\\top.txt" climbs one folder to G:\top.txt.
  CDataFile::SetCurrentDir("G:\\data");
  CDataFile f;
  ASSERT_EQ(f.Read("x.txt"), 0);
  EXPECT_EQ(Memory(f), "inner");
  ASSERT_EQ(f.Read("..\\top.txt"), 0);
  EXPECT_EQ(Memory(f), "top");
}

TEST_F(DataFileRead, GetFileSizeLoadsNothing) {
  Put("a.txt", "12345");
  CDataFile f;
  EXPECT_EQ(f.GetFileSize("a.txt"), 0);
  EXPECT_EQ(f.GetSize(), 5u);
  EXPECT_EQ(f.GetMemory(), nullptr);
  std::string line;
  // Knowing the size is not enough for the readers: with no image loaded they return 3.
  EXPECT_EQ(f.ReadLine(line), 3);
  EXPECT_EQ(f.GetFileSize("b.txt"), 1);
  EXPECT_EQ(f.GetFileSize(""), -1);
  EXPECT_EQ(f.GetFileSize("!1000,20"), 6);
}

TEST_F(DataFileRead, ReadToVectorKeepsTheImage) {
  // The explicit length keeps the NUL and the 'b'; a plain literal would stop after the 'a'.
  Put("a.bin", std::string("a\0b", 3));
  CDataFile f;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(f.ReadToVector("a.bin", bytes), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
  EXPECT_NE(f.GetMemory(), nullptr);
  EXPECT_EQ(f.ReadToVector("none.bin", bytes), 1);
}

TEST_F(DataFileRead, CallerBlockIsUsedAsItIs) {
  const std::string block = Tagged("ab");  // not unscrambled
  CDataFile f;
  ASSERT_EQ(f.ReadFromMemory(block.data(), block.size()), 0);
  // Equal pointers show that the object refers to the caller's block without copying it, so the
  // block must outlive its use. Close only drops the pointer, and the last check shows that the
  // bytes were not changed.
  EXPECT_EQ(f.GetMemory(), reinterpret_cast<const uint8_t*>(block.data()));
  EXPECT_EQ(f.GetSize(), block.size());
  EXPECT_EQ(f.GetName(), "");
  EXPECT_EQ(f.EncodeYPK1(), 1);  // the data at the position is already tagged
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.GetMemory(), nullptr);
  EXPECT_EQ(block, Tagged("ab"));
}

// Each step reads one line; result 1 ends the sequence.
struct LineStep {
  // 0 is a finished line, 2 a piece that filled the buffer before the line end was consumed, 1 the
  // end of the data.
  int result;
  std::string text;
};
struct LineCase {
  std::string content;
  size_t capacity;  // 0: the string reader
  std::vector<LineStep> steps;
};

// Collects the steps up to and including the first result 1. The limit of 20 calls is needed
// because a buffer of capacity 1 gets result 2 without moving the position, which would loop
// forever.
std::vector<LineStep> ReadLines(CDataFile& f, size_t capacity) {
  std::vector<LineStep> got;
  for (int guard = 0; guard < 20; ++guard) {
    LineStep s;
    if (capacity == 0) {
      s.result = f.ReadLine(s.text);
    } else {
      // The fill contains no NUL, so the text taken from the buffer ends only where ReadLine wrote
      // its terminator.
      std::vector<char> buf(capacity, '#');
      s.result = f.ReadLine(buf.data(), capacity);
      if (s.result == 0 || s.result == 2) s.text = buf.data();
    }
    // Text is compared only for results that deliver some; whatever the reader leaves behind
    // otherwise is ignored.
    if (s.result != 0 && s.result != 2) s.text.clear();
    got.push_back(s);
    if (s.result == 1) break;
  }
  return got;
}

TEST_F(DataFileRead, LineReadersSplitOnlyAtCrLf) {
  // Capacity counts the terminator. With 3, "abcd\r\n" comes out as "ab" and "cd", both with
  // result 2, and then the remaining CR LF gives an empty line with result 0. A CR LF at the end
  // of the data adds no further line. A NUL cuts the text of its line, but reading still goes on
  // after that line's CR LF.
  const LineCase cases[] = {
      {"ab\r\ncd", 0, {{0, "ab"}, {0, "cd"}, {1, ""}}},
      {"ab\ncd", 0, {{0, "ab\ncd"}, {1, ""}}},
      {"a\rb\r\n", 0, {{0, "a\rb"}, {1, ""}}},
      {"ab\r\n\r\n", 0, {{0, "ab"}, {0, ""}, {1, ""}}},
      {std::string("a\0b\r\nc", 6), 0, {{0, "a"}, {0, "c"}, {1, ""}}},
      {"ab\r", 0, {{0, "ab\r"}, {1, ""}}},
      {"abcd\r\n", 3, {{2, "ab"}, {2, "cd"}, {0, ""}, {1, ""}}},
      {"ab\r\ncd", 3, {{2, "ab"}, {0, ""}, {2, "cd"}, {1, ""}}},
      {"ab\r\ncd", 8, {{0, "ab"}, {0, "cd"}, {1, ""}}},
      {"a\nb\r", 8, {{0, "a\nb\r"}, {1, ""}}},
      {"abc", 1, {{2, ""}, {2, ""}}},  // no room: the position does not move
  };
  for (const LineCase& c : cases) {
    Put("lines.txt", c.content);
    // An image read from a file is followed by an extra NUL and the caller's block is not, so
    // equal steps from both show that the readers stop by size and not at that NUL.
    CDataFile fromFile;
    ASSERT_EQ(fromFile.Read("lines.txt"), 0);
    // The same bytes as a caller's block with nothing after them.
    auto block = std::make_unique<char[]>(c.content.size());
    std::memcpy(block.get(), c.content.data(), c.content.size());
    CDataFile fromBlock;
    fromBlock.ReadFromMemory(block.get(), c.content.size());
    for (CDataFile* f : {&fromFile, &fromBlock}) {
      const std::vector<LineStep> got = ReadLines(*f, c.capacity);
      // A case that ends in result 1 must match in its number of steps too. The capacity 1 case
      // never ends: got holds 20 steps and only the first 2 are compared.
      const size_t n = c.steps.back().result == 1 ? got.size() : c.steps.size();
      ASSERT_GE(got.size(), c.steps.size()) << c.content;
      ASSERT_EQ(n, c.steps.size()) << c.content << " capacity " << c.capacity;
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(got[i].result, c.steps[i].result) << c.content << " step " << i;
        EXPECT_EQ(got[i].text, c.steps[i].text) << c.content << " step " << i;
      }
    }
  }
  CDataFile none;
  std::string line;
  char buf[4];
  EXPECT_EQ(none.ReadLine(line), 3);
  EXPECT_EQ(none.ReadLine(buf, sizeof buf), 3);
}

TEST_F(DataFileRead, QuotedStrings) {
  struct Row {
    std::string content;
    size_t capacity;
    std::vector<LineStep> steps;  // results of ReadQuotedString
  };
  // Each CR LF inside the quotes becomes a single '\n'. The string END gives result 1 like the end
  // of the data, but it is consumed, so the next call returns "x". A string without a closing
  // quote also gives 1.
  const Row rows[] = {
      {"\"hello\"\r\n", 64, {{0, "hello"}, {1, ""}}},
      {"\"two\r\nlines\"\r\n\"x\"", 64, {{0, "two\nlines"}, {0, "x"}, {1, ""}}},
      {"\"a\r\n\r\nb\"", 64, {{0, "a\n\nb"}, {1, ""}}},
      {"\"\"\r\n", 64, {{0, ""}, {1, ""}}},
      {"\"END\"\r\n\"x\"", 64, {{1, ""}, {0, "x"}}},
      {"\"never closed\r\nat all", 64, {{1, ""}}},
      // Cut to the buffer; the whole string is still consumed.
      {"\"abcdefgh\"\r\n\"ij\"", 5, {{0, "abcd"}, {0, "ij"}}},
  };
  for (const Row& r : rows) {
    auto block = std::make_unique<char[]>(r.content.size());
    std::memcpy(block.get(), r.content.data(), r.content.size());
    CDataFile f;
    f.ReadFromMemory(block.get(), r.content.size());
    for (size_t i = 0; i < r.steps.size(); ++i) {
      // The extra byte past the capacity must stay '#'. With capacity 5 the reader stores "abcd"
      // and a NUL, and the next call starts at "ij" because the cut-off rest was skipped.
      std::vector<char> buf(r.capacity + 1, '#');
      const int result = f.ReadQuotedString(buf.data(), r.capacity);
      EXPECT_EQ(result, r.steps[i].result) << r.content << " step " << i;
      // This is checked for result 1 as well, so the reader must leave an empty string in the
      // buffer when it delivers nothing.
      EXPECT_EQ(std::string(buf.data()), r.steps[i].text) << r.content << " step " << i;
      EXPECT_EQ(buf[r.capacity], '#') << "wrote past the capacity for " << r.content;
    }
  }
}

TEST_F(DataFileRead, ReadBytesNeverPassesTheEnd) {
  const std::string bytes = "abcdef";
  auto block = std::make_unique<char[]>(bytes.size());
  std::memcpy(block.get(), bytes.data(), bytes.size());
  CDataFile f;
  char out[8] = {};
  // Without an image ReadBytes returns 2, whereas the line readers return 3 for the same state.
  EXPECT_EQ(f.ReadBytes(out, 1), 2);
  f.ReadFromMemory(block.get(), bytes.size());
  EXPECT_EQ(f.ReadBytes(out, 4), 0);
  EXPECT_EQ(std::string(out, 4), "abcd");
  std::memset(out, '-', sizeof out);
  // A request is met in full or not at all. After 4 of the 6 bytes, asking for 4 more fails and
  // leaves the position alone, so the request for 2 that follows still gets "ef".
  EXPECT_EQ(f.ReadBytes(out, 4), 1);  // two left: nothing copied
  EXPECT_EQ(out[0], '-');
  EXPECT_EQ(f.ReadBytes(out, 2), 0);
  EXPECT_EQ(std::string(out, 2), "ef");
  EXPECT_EQ(f.ReadBytes(out, 1), 1);
  f.Rewind();
  EXPECT_EQ(f.ReadBytes(out, 6), 0);
  EXPECT_EQ(std::string(out, 6), bytes);
}

using TaggedFiles = TempGame;

TEST_F(TaggedFiles, ReadUnscramblesAfterTheTag) {
  std::string content;
  // Even positions hold bytes from 0x80 up and odd ones lower-case letters, so no CR LF occurs
  // before the one added below. That makes one line of 98 bytes and 100 bytes of content, in a
  // file of 104 with the tag.
  for (int i = 0; i < 98; ++i) content.push_back(static_cast<char>(i % 2 ? 'a' + i % 26 : 0x80 + i));
  content += "\r\n";
  Put("t.bin", Tagged(content));
  Put("tag.bin", "YPK1");
  CDataFile f;
  ASSERT_EQ(f.Read("t.bin"), 0);
  EXPECT_EQ(f.GetSize(), 100u);
  EXPECT_EQ(Memory(f), content);
  std::string line;
  ASSERT_EQ(f.ReadLine(line), 0);  // the lines start after the tag
  EXPECT_EQ(line, content.substr(0, 98));
  // Rewind returns to the first content byte, not to the tag in front of it.
  f.Rewind();
  char first;
  ASSERT_EQ(f.ReadBytes(&first, 1), 0);
  EXPECT_EQ(first, content[0]);
  // Data that came from a tagged file is refused for encoding, although GetMemory shows it
  // unscrambled.
  EXPECT_EQ(f.EncodeYPK1(), 1);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.GetSize(), 0u);
  EXPECT_EQ(f.GetMemory(), nullptr);

  // A file holding only the tag is valid: its content is empty, but the image exists and consists
  // of the closing NUL.
  ASSERT_EQ(f.Read("tag.bin"), 0);
  EXPECT_EQ(f.GetSize(), 0u);
  ASSERT_NE(f.GetMemory(), nullptr);
  EXPECT_EQ(f.GetMemory()[0], 0);
}

TEST_F(TaggedFiles, EncodeWriteAndReadBack) {
  const std::string content = "first line\r\n\x01\x02\xff second";
  Put("plain.txt", content);
  CDataFile f;
  EXPECT_EQ(f.EncodeYPK1(), 1);  // no image
  ASSERT_EQ(f.Read("plain.txt"), 0);
  ASSERT_EQ(f.EncodeYPK1(), 0);
  // The 22 bytes of content grow to 26. Unlike after a Read, GetMemory and GetSize now include the
  // tag, and a second encoding is refused.
  EXPECT_EQ(f.GetSize(), content.size() + 4);
  EXPECT_EQ(Memory(f), Tagged(content));
  EXPECT_EQ(f.GetMemory()[f.GetSize()], 0);
  EXPECT_EQ(f.EncodeYPK1(), 1);
  ASSERT_EQ(f.WriteTo("enc.bin"), 0);
  EXPECT_EQ(Raw("game/enc.bin"), Tagged(content));

  CDataFile back;
  ASSERT_EQ(back.Read("enc.bin"), 0);
  EXPECT_EQ(back.GetSize(), content.size());
  EXPECT_EQ(Memory(back), content);
}

using DataFileWrite = TempGame;

TEST_F(DataFileWrite, WholeFiles) {
  Put("old.bin", "a much longer old content");
  // The 3 new bytes must replace all 25 old ones; writing over the start without truncating would
  // leave the old tail behind.
  EXPECT_EQ(CDataFile::Write("old.bin", "new", 3), 0);
  EXPECT_EQ(Raw("game/old.bin"), "new");
  EXPECT_EQ(CDataFile::Write("nofolder\\a.bin", "x", 1), 1);
  EXPECT_EQ(CDataFile::WriteVector("v.bin", {1, 2, 3}), 0);
  EXPECT_EQ(Raw("game/v.bin"), "\x01\x02\x03");
  // A null pointer is accepted with size 0, and the file is still created.
  EXPECT_EQ(CDataFile::Write("empty.bin", nullptr, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(Host("game/empty.bin")));

  CDataFile f;
  ASSERT_EQ(f.Read("v.bin"), 0);
  EXPECT_EQ(f.WriteTo("copy.bin"), 0);
  EXPECT_EQ(Raw("game/copy.bin"), "\x01\x02\x03");
  EXPECT_EQ(f.GetName(), "v.bin");  // writing leaves the object as it was
}

TEST_F(DataFileWrite, StreamsInTextMode) {
  CDataFile f;
  EXPECT_EQ(f.WriteString("x"), -1);
  EXPECT_EQ(f.Open("nofolder\\log.txt", "w"), 1);
  ASSERT_EQ(f.Open("log.txt", "w"), 0);
  // Open stores the full name joined with the base directory, while Read keeps the name as given.
  EXPECT_EQ(f.GetName(), "G:\\log.txt");
  ASSERT_NE(f.GetFP(), nullptr);
  EXPECT_EQ(f.WriteString("a\nb"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.GetFP(), nullptr);
  // This mode appends: the earlier text stays, and "\nc\n" continues the unfinished line "b". Each
  // '\n' reaches the disk as CR LF.
  ASSERT_EQ(f.Open("log.txt", "aw+"), 0);
  EXPECT_EQ(f.WriteString("\nc\n"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Raw("game/log.txt"), "a\r\nb\r\nc\r\n");
}

TEST_F(DataFileWrite, WriteLinesTakesTheNameAsGiven) {
  Put("sub/keep.txt", "");
  // The process directory and the object's base are set to different folders, so the place where
  // the file appears shows which one WriteLines follows: the process directory.
  ASSERT_TRUE(platform::fs::SetCurrentDirectory("G:\\sub"));
  CDataFile::SetCurrentDir("G:\\");
  // No line ends are added. "two" and "\n" are written one after the other, so three strings make
  // two lines.
  EXPECT_EQ(CDataFile::WriteLines("lines.txt", {"one\n", "two", "\n"}), 0);
  EXPECT_EQ(Raw("game/sub/lines.txt"), "one\r\ntwo\r\n");
  EXPECT_FALSE(std::filesystem::exists(Host("game/lines.txt")));
  EXPECT_EQ(CDataFile::WriteLines("none\\lines.txt", {"x"}), 1);

  CDataFile f;
  // Read does resolve against the base G:\, so here the folder has to be named.
  ASSERT_EQ(f.Read("sub\\lines.txt"), 0);
  std::string a, b;
  EXPECT_EQ(f.ReadLine(a), 0);
  EXPECT_EQ(f.ReadLine(b), 0);
  EXPECT_EQ(a + "|" + b, "one|two");
}

TEST_F(DataFileWrite, DeleteAndTempNames) {
  Put("gone.txt", "x");
  EXPECT_EQ(CDataFile::DeleteFile("gone.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(Host("game/gone.txt")));
  EXPECT_EQ(CDataFile::DeleteFile("gone.txt"), 1);
  EXPECT_EQ(CDataFile::DeleteFile(""), -1);

  std::string temp;
  ASSERT_EQ(CDataFile::MakeTempName(temp), 0);
  EXPECT_EQ(temp.rfind("T:\\YNE", 0), 0u) << temp;
  // MakeTempName creates the empty file as well as naming it, so the name is already taken on disk
  // when the call returns.
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(Raw("temp/" + TempFiles()[0]), "");
}

using TempCopies = TempGame;

TEST_F(TempCopies, CopiesWhatIsNotAPlainFileOnDisk) {
  // The length of 14 keeps the three NULs, so a copy made with string functions would come out
  // short.
  const std::string content("MThd\0\0\0\x06 music", 14);
  Put("plain.mid", content);
  Put("tagged.mid", Tagged(content));
  Put("data.dat", test_tools::BuildArchive("yanepkEx", {{"m.mid", content, true}}));
  const std::string block = content;
  struct Row {
    std::string what;
    bool copied;
  };
  for (const Row& r : {Row{"plain.mid", false}, Row{"tagged.mid", true}, Row{"data\\m.mid", true},
                       Row{"block", true}}) {
    CDataFile f;
    if (r.what == "block")
      f.ReadFromMemory(block.data(), block.size());
    else
      ASSERT_EQ(f.Read(r.what), 0) << r.what;
    ASSERT_EQ(f.MakeTempCopy(), 0) << r.what;
    // The image is released whether or not a copy was made; from here on the content is reached
    // through the file that GetName names.
    EXPECT_EQ(f.GetMemory(), nullptr) << r.what;
    if (!r.copied) {
      EXPECT_EQ(f.GetName(), r.what);
      EXPECT_TRUE(TempFiles().empty());
      // For a plain file the object still names the original, so Close must not delete it as it
      // would a temporary copy.
      EXPECT_EQ(f.Close(), 0);
      EXPECT_TRUE(std::filesystem::exists(Host("game/plain.mid")));
      continue;
    }
    // Exactly one file is expected on each pass because the Close of the pass before has removed
    // its own copy.
    ASSERT_EQ(TempFiles().size(), 1u) << r.what;
    EXPECT_EQ(f.GetName(), "T:\\" + TempFiles()[0]) << r.what;
    EXPECT_EQ(Raw("temp/" + TempFiles()[0]), content) << r.what;  // unscrambled
    EXPECT_EQ(f.Close(), 0);
    EXPECT_TRUE(TempFiles().empty()) << r.what;
  }
  for (const char* kept : {"plain.mid", "tagged.mid", "data.dat"})
    EXPECT_TRUE(std::filesystem::exists(Host("game/") + kept)) << kept;
  CDataFile none;
  EXPECT_EQ(none.MakeTempCopy(), 1);
}

TEST_F(TempCopies, AnotherReadOrTheEndDeletesTheCopy) {
  Put("data.dat", test_tools::BuildArchive("yanepack", {{"m.mid", "abc"}}));
  Put("next.txt", "n");
  {
    // The inner scope makes the destructor run before the last check. The first copy has to go
    // when the object reads another file, the second when the object is destroyed without a Close.
    CDataFile f;
    ASSERT_EQ(f.Read("data\\m.mid"), 0);
    ASSERT_EQ(f.MakeTempCopy(), 0);
    ASSERT_EQ(TempFiles().size(), 1u);
    ASSERT_EQ(f.Read("next.txt"), 0);
    EXPECT_TRUE(TempFiles().empty());
    ASSERT_EQ(f.Read("data\\m.mid"), 0);
    ASSERT_EQ(f.MakeTempCopy(), 0);
    EXPECT_EQ(TempFiles().size(), 1u);
  }
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace hestrel
