/*
 * Checks how script and definition sources are split into text lines, labels and keyed values, and
 * how a reader is then driven through them. A load from memory, a table of lines or disk replaces
 * what the reader held; the tests then read lines by index, step through them with a cursor, or
 * select a key and pull its values in sequence. The cursor walk also carries a count of lines per
 * run, a yield request and an argument list. Numbers are integers scaled by 100000000, so 2.5 is
 * 250000000.
 */
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "datafile/temp_game.h"
#include "platform/app/errlog.h"
#include "platform/fs/bytestream.h"
#include "platform/text/sjis.h"
#include "script/fake_store.h"

namespace hestrel {
namespace {

using test_tools::FakePassedLines;

std::vector<std::string> AllLines(const HScriptFile& f) {
  std::vector<std::string> out;
  std::string line;
  for (int32_t i = 0; i < f.GetLineCount(); ++i) {
    f.GetLine(i, line);
    out.push_back(line);
  }
  return out;
}

// Every line kind, CR LF endings only.
const char kFixture[] =
    "; a comment\r\n"
    "\r\n"
    ":AB ;the key is \":AB \"\r\n"
    ":TOP\r\n"
    "@CWT 1\r\n"
    "text\rwith a lone CR\nand a lone LF\r\n"
    " @CJP \"x\"\r\n"  // a leading blank makes a text line
    "#NUM=1, 2.5\r\n"
    "$STR=\"a\"\"b\",\"a,b\",noquotes,\"j\" x \"k\"\r\n"
    ":TOP\r\n"
    "#NUM=-3\r\n"
    "#X=\r\n"
    "#TRL=1,\r\n"
    "#ABC =7\r\n"
    "#AB =8\r\n"
    "#NOEQUALS\r\n"
    "last line\r\n"
    ":END";

class ScriptFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the load, so the history holds only what this load or the test body logs. A
    // failed load is fatal here, and GoogleTest then skips the test body.
    platform::ErrorLog::Clear();
    ASSERT_TRUE(file_.LoadFromMemory("G:\\dat\\scene.txt", kFixture));
  }
  void TearDown() override { platform::ErrorLog::Clear(); }
  HScriptFile file_;
};

TEST_F(ScriptFileFixture, LinesAndLabels) {
  EXPECT_EQ(AllLines(file_), (std::vector<std::string>{
                                 "@CWT 1", "text\rwith a lone CR\nand a lone LF",
                                 " @CJP \"x\"", "last line"}));
  EXPECT_EQ(file_.FindLabel(":TOP"), 3);  // the last of the name wins
  EXPECT_EQ(file_.FindLabel(":AB "), 0);
  // The name is cut to its first four bytes, blank included, so this matches ":AB " while the
  // three-byte ":AB" does not.
  EXPECT_EQ(file_.FindLabel(":AB ;other"), 0);
  EXPECT_EQ(file_.FindLabel(":AB"), -1);
  EXPECT_EQ(file_.FindLabel(":END"), 4);  // one past the last line
  EXPECT_EQ(file_.FindLabel(""), 0);
  EXPECT_EQ(file_.FindLabel(":NO"), -1);

  std::string line = "old";
  // Indexes 0 to 3 exist. A failed read also empties the caller's string, so no old text is left
  // in it.
  EXPECT_FALSE(file_.GetLine(4, line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(file_.GetLine(-1, line));
  EXPECT_EQ(file_.PeekNextLineStart(), '@');
  EXPECT_EQ(file_.GetPath(), "G:\\dat\\scene.txt");
  EXPECT_EQ(file_.GetFolder(), "G:\\dat\\");
  EXPECT_EQ(file_.GetExtension(), "txt");
}

TEST_F(ScriptFileFixture, NumbersOfOneKeyFormOneSequenceOverItsLines) {
  FixedPoint v = 0;
  file_.SelectKey("#NUM");
  // The lines "1, 2.5" and "-3" read as one run of three values. The fourth read returns false and
  // stores the default.
  for (FixedPoint want : {100000000, 250000000, -300000000}) {
    EXPECT_TRUE(file_.NextNumber(v, 42));
    EXPECT_EQ(v, want);
  }
  EXPECT_FALSE(file_.NextNumber(v, 42));
  EXPECT_EQ(v, 42);

  // "#X=" defines one 0; a trailing comma adds an empty value.
  EXPECT_TRUE(file_.GetNumber("#X", v, 42));
  EXPECT_EQ(v, 0);
  // GetNumber selected #X and took its only value, so the sequence is already used up here.
  EXPECT_FALSE(file_.NextNumber(v, 42));
  file_.SelectKey("#TRL");
  std::array<FixedPoint, 2> two{};
  // The result 0 means both elements were filled: the empty value after the comma counts as a 0,
  // not as missing.
  EXPECT_EQ(file_.ReadNumbers(two), 0);
  EXPECT_EQ(two, (std::array<FixedPoint, 2>{100000000, 0}));

  // Four key bytes before "=": a blank after four characters is ignored, a
  // blank after three is part of the key.
  EXPECT_TRUE(file_.GetNumber("#ABC", v, 0));
  EXPECT_EQ(v, 700000000);
  EXPECT_FALSE(file_.GetNumber("#AB", v, -1));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(file_.GetNumber("#AB ", v, 0));
  EXPECT_EQ(v, 800000000);

  // Selecting another key ends the sequence; selecting again restarts it.
  file_.SelectKey("#NUM");
  file_.NextNumber(v, 0);
  file_.GetNumber("#X", v, 0);
  file_.SelectKey("#NUM");
  EXPECT_TRUE(file_.NextNumber(v, 0));
  EXPECT_EQ(v, 100000000);

  // The line without "=" was logged once and defines nothing.
  const auto history = platform::ErrorLog::History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(platform::SjisToUtf8(history[0]), "等号=の見つからない行があった.");
}

TEST_F(ScriptFileFixture, StringValues) {
  std::string s;
  file_.SelectKey("$STR");
  // A doubled quote gives one quote, a quoted comma does not split, text outside quotes is dropped
  // and separate quoted pieces join. The unquoted third value is therefore empty but present, so
  // the call returns true and the default is not used.
  for (const char* want : {"a\"b", "a,b", "", "jk"}) {
    EXPECT_TRUE(file_.NextString(s, "dflt"));
    EXPECT_EQ(s, want);
  }
  EXPECT_FALSE(file_.NextString(s, "dflt"));
  EXPECT_EQ(s, "dflt");
  EXPECT_FALSE(file_.GetString("$NONE", s, "d"));
  EXPECT_EQ(s, "d");
}

TEST_F(ScriptFileFixture, ReadingAKeyAsTheOtherKindGivesTheDefaultAndMovesOn) {
  FixedPoint v = 0;
  std::string s;
  file_.SelectKey("$STR");
  // True says that a value stood at this position, not that it was a number; the mismatch shows
  // only in v taking the default.
  EXPECT_TRUE(file_.NextNumber(v, 99));
  EXPECT_EQ(v, 99);
  EXPECT_TRUE(file_.NextString(s, ""));
  EXPECT_EQ(s, "a,b");  // the second value: the position moved
  file_.SelectKey("#NUM");
  EXPECT_TRUE(file_.NextString(s, "d"));
  EXPECT_EQ(s, "d");
  EXPECT_TRUE(file_.NextNumber(v, 0));
  EXPECT_EQ(v, 250000000);
}

// The result has three states: 0 when the whole array was filled, -1 when the values ran out part
// way, 1 when none were left at the start. With the values 1, 2, 3 and records of two, the first
// read takes 1 and 2, the second takes 3 and misses one, and the third finds nothing. Only the
// short record is logged.
TEST(ScriptFileKeys, ReadNumbersReadsRecordsAndReportsAShortOne) {
  platform::ErrorLog::Clear();
  HScriptFile f;
  ASSERT_TRUE(f.LoadFromMemory("defs.han", "#RN=1,2\r\n#RN=3\r\n$RS=\"a\"\r\n"));
  f.SelectKey("#RN");
  std::array<FixedPoint, 2> out{7, 7};
  EXPECT_EQ(f.ReadNumbers(out), 0);
  EXPECT_EQ(out, (std::array<FixedPoint, 2>{100000000, 200000000}));
  EXPECT_TRUE(platform::ErrorLog::History().empty());
  EXPECT_EQ(f.ReadNumbers(out), -1);
  // The missing element is overwritten with 0, not left at the 200000000 of the read before.
  EXPECT_EQ(out, (std::array<FixedPoint, 2>{300000000, 0}));
  EXPECT_EQ(platform::SjisToUtf8(platform::ErrorLog::Last()),
            "defs.han の定義行 #RN の引数の個数が不正.");
  EXPECT_EQ(f.ReadNumbers(out), 1);
  EXPECT_EQ(platform::ErrorLog::History().size(), 1u);

  // Elements after the first missing one are left as they were.
  f.SelectKey("#RN");
  std::array<FixedPoint, 4> four{7, 7, 7, 7};
  EXPECT_EQ(f.ReadNumbers(four), -1);
  EXPECT_EQ(four, (std::array<FixedPoint, 4>{100000000, 200000000, 300000000, 0}));
  f.SelectKey("#R");
  // #RN does not match the shorter name #R, and a key without values reads like a finished
  // sequence.
  EXPECT_EQ(f.ReadNumbers(four), 1);

  f.SelectKey("$RS");
  std::array<std::string, 2> strings{"x", "x"};
  EXPECT_EQ(f.ReadStrings(strings), -1);
  EXPECT_EQ(strings, (std::array<std::string, 2>{"a", ""}));
  EXPECT_EQ(platform::SjisToUtf8(platform::ErrorLog::Last()),
            "defs.han の定義行 $RS の引数の個数が不正.");
  platform::ErrorLog::Clear();
}

TEST(ScriptFileLines, LongLinesEndTheFile) {
  const std::string kept(HScriptFile::kMaxFileLine, 'k');
  const std::string dropped(HScriptFile::kMaxFileLine + 1, 'd');
  HScriptFile f;
  f.LoadFromMemory("a.txt", "first\r\n" + kept + "\r\nthird");
  EXPECT_EQ(f.GetLineCount(), 3);
  // One byte over the limit ends the load at that line, so the text after it and the definition of
  // #A are lost too.
  f.LoadFromMemory("a.txt", "first\r\n" + dropped + "\r\nthird\r\n#A=1\r\n");
  EXPECT_EQ(AllLines(f), std::vector<std::string>{"first"});
  FixedPoint v = 0;
  EXPECT_FALSE(f.GetNumber("#A", v, 0));

  // A table line may hold one byte more.
  const std::string tableKept(HScriptFile::kMaxTableLine, 't');
  const std::string tableDropped(HScriptFile::kMaxTableLine + 1, 't');
  const char* lines[] = {"first", tableKept.c_str(), tableDropped.c_str(), "last"};
  f.LoadFromLines(lines, "txt");
  EXPECT_EQ(f.GetLineCount(), 2);
}

TEST(ScriptFileLines, AnEmbeddedNulEndsTheLineText) {
  HScriptFile f;
  // The explicit length of 18 is needed because a string built from the pointer alone would stop
  // at the first NUL. The second line starts with a NUL, so it becomes empty and is skipped like a
  // blank line.
  f.LoadFromMemory("a.txt", std::string("ab\0cd\r\n\0hidden\r\nok", 18));
  EXPECT_EQ(AllLines(f), (std::vector<std::string>{"ab", "ok"}));
}

TEST(ScriptFileLines, FetchRunsEndAfter999LinesAndAtTheEnd) {
  std::vector<std::string> text(2000, "@CWT 1");
  std::vector<const char*> lines;
  for (const auto& s : text) lines.push_back(s.c_str());
  HScriptFile f;
  f.LoadFromLines(lines, "hsn");
  std::vector<int> runs;
  std::string line;
  for (int run = 0; run < 4; ++run) {
    int n = 0;
    while (f.FetchNextLine(line)) ++n;
    runs.push_back(n);
  }
  // The fetch that ends a run returns false without losing a line, and the next call opens a new
  // run: 999 + 999 + 2 accounts for all 2000.
  EXPECT_EQ(runs, (std::vector<int>{999, 999, 2, 0}));
  EXPECT_TRUE(f.IsFinished());
}

TEST(ScriptFileLines, AYieldEndsTheRunAndAFetchEmptiesTheArguments) {
  const char* lines[] = {"a", "b", "c"};
  HScriptFile f;
  f.LoadFromLines(lines, "hsn");
  std::string line;
  ASSERT_TRUE(f.FetchNextLine(line));
  f.Arguments().push_back(VariableReference::Number(1));
  f.RequestYield();
  // The refused fetch prepares the next run: it empties the arguments, takes back the yield
  // request and zeroes the run count. The cursor does not move, so "b" comes next.
  EXPECT_FALSE(f.FetchNextLine(line));
  EXPECT_TRUE(f.Arguments().empty());
  EXPECT_FALSE(f.IsYieldRequested());
  EXPECT_EQ(f.GetRunCount(), 0);
  ASSERT_TRUE(f.FetchNextLine(line));
  EXPECT_EQ(line, "b");
}

// Two scripts that jump to each other without a wait: the fetch count is
// handed to the replacing reader, so one step still ends after 999 lines.
TEST(ScriptFileLines, TheRunBudgetHoldsAcrossReplacedFiles) {
  const char* a[] = {"@CJP \"b\""};
  const char* b[] = {"text", "@CJP \"a\""};
  auto top = std::make_unique<HScriptFile>();
  top->LoadFromLines(a, "hsn");
  std::string line;
  int delivered = 0;
  // The guard ends the loop if the budget does not hold, so the test fails instead of hanging.
  for (int guard = 0; guard < 100000 && top->FetchNextLine(line); ++guard) {
    ++delivered;
    if (line.rfind("@CJP", 0) == 0) {
      auto next = std::make_unique<HScriptFile>();
      next->LoadFromLines(line == "@CJP \"b\"" ? std::span<const char* const>(b)
                                               : std::span<const char* const>(a),
                          "hsn");
      // Must come before the move, which destroys the old reader and its count. One round trip
      // delivers three lines, one from a and two from b, so 333 round trips reach 999; with a
      // fresh count in each reader the limit would not be reached.
      next->SetRunCount(top->GetRunCount());
      top = std::move(next);
    }
  }
  EXPECT_EQ(delivered, HScriptFile::kLinesPerRun);
}

TEST(ScriptFileLines, AJumpToAMissingLabelDeliversOneEmptyLine) {
  FakePassedLines registry;
  HScriptFile f;
  f.LoadFromMemory("s.hsn", "one\r\ntwo\r\n");
  f.JumpToLabel(":NONE");
  // The first fetch from -1 hands out the empty line and steps to 0, so the script goes on from
  // its top instead of ending.
  EXPECT_EQ(f.GetCursor(), -1);
  EXPECT_EQ(f.PeekNextLineStart(), '\0');
  std::string line = "old";
  bool read = true;
  ASSERT_TRUE(f.FetchNextLine(line, &read));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(read);
  ASSERT_TRUE(f.FetchNextLine(line, &read));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(f.FetchNextLine(line, &read));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(f.FetchNextLine(line, &read));
  EXPECT_TRUE(f.IsFinished());
}

TEST(ScriptFileRegistry, OnlyScriptFilesAreRegisteredAndReadLinesAreReported) {
  FakePassedLines registry;
  const char* kScript = ":TOP\r\none\r\ntwo\r\nthree\r\n";
  HScriptFile f;
  f.LoadFromMemory("G:\\s.HSN", kScript);
  // The extension is matched without regard to case. Lines loaded from a table stay at -1 below,
  // even under the name "hsn".
  EXPECT_EQ(f.GetPassedFileIndex(), 0);
  f.LoadFromMemory("G:\\d.txt", "one\r\n");
  EXPECT_EQ(f.GetPassedFileIndex(), -1);
  const char* lines[] = {"one"};
  f.LoadFromLines(lines, "hsn");
  EXPECT_EQ(f.GetPassedFileIndex(), -1);
  EXPECT_EQ(f.GetPath(), "__dummy__.hsn");
  EXPECT_EQ(f.GetExtension(), "hsn");
  EXPECT_EQ(f.GetFolder(), "");
  using Entry = std::pair<std::string, int32_t>;
  EXPECT_EQ(registry.registered, (std::vector<Entry>{{"G:\\s.HSN", 3}}));

  f.LoadFromMemory("G:\\s.HSN", kScript);
  std::string line;
  bool read = true;
  std::vector<bool> reads;
  auto fetch = [&] {
    f.FetchNextLine(line, &read);
    reads.push_back(read);
  };
  fetch();
  fetch();
  f.FetchNextLine(line);  // without a flag the line is neither tested nor marked
  f.JumpToLabel(":TOP");
  fetch();
  fetch();
  fetch();
  // After the jump, "one" and "two" count as read because the first two fetches marked them;
  // "three" was passed without a flag and is still unread.
  EXPECT_EQ(reads, (std::vector<bool>{false, false, true, true, false}));
}

TEST(ScriptFileTable, LinesAreCopiedAndTheNameGivesTheExtension) {
  std::vector<std::string> text = {":BGN", "@CIP 100", "@CJP \":BGN\""};
  std::vector<const char*> lines;
  for (const auto& s : text) lines.push_back(s.c_str());
  HScriptFile f;
  EXPECT_TRUE(f.LoadFromLines(lines, "HsE"));
  // Overwrites the strings the pointers came from, so the lines survive only if the reader made
  // its own copies.
  text.assign(3, "gone");
  EXPECT_EQ(AllLines(f), (std::vector<std::string>{"@CIP 100", "@CJP \":BGN\""}));
  EXPECT_EQ(f.GetPath(), "__dummy__.HsE");
  EXPECT_EQ(f.GetExtension(), "hse");
  EXPECT_EQ(f.FindLabel(":BGN"), 0);
}

TEST(ScriptPosition, RecordRoundTrip) {
  ScriptPosition p{"a.hsn", 258};
  platform::MemoryStream out;
  ASSERT_TRUE(p.Write(out));
  // A little-endian 32-bit length of 6, which counts the closing NUL, then the text, then the
  // line: 258 is 0x102, stored as 2, 1, 0, 0.
  const std::vector<uint8_t> want = {6, 0, 0, 0, 'a', '.', 'h', 's', 'n', 0, 2, 1, 0, 0};
  EXPECT_EQ(out.Bytes(), want);
  platform::MemoryStream in(out.Bytes());
  ScriptPosition back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back.path, "a.hsn");
  EXPECT_EQ(back.line, 258);
  platform::MemoryStream cut(std::vector<uint8_t>(want.begin(), want.end() - 1));
  EXPECT_FALSE(back.Read(cut));
}

class ScriptFileDisk : public test_tools::TempGame {};

TEST_F(ScriptFileDisk, LoadsThroughTheDataFileAndRestoresPositions) {
  FakePassedLines registry;
  Put("scn/start.hsn", ":A\r\n@CWT 1\r\nhello\r\n#K=5\r\n");
  HScriptFile f;
  ASSERT_TRUE(f.Load("scn\\start.hsn"));
  EXPECT_EQ(AllLines(f), (std::vector<std::string>{"@CWT 1", "hello"}));
  EXPECT_EQ(f.GetFolder(), "scn\\");
  EXPECT_EQ(f.GetExtension(), "hsn");
  EXPECT_EQ(registry.registered.size(), 1u);
  std::string line;
  f.FetchNextLine(line);
  ScriptPosition pos;
  // The position names the next line to fetch: 1 after one fetch, so the restored reader goes on
  // with "hello" and does not repeat "@CWT 1".
  f.TakePosition(pos);
  EXPECT_EQ(pos.path, "scn\\start.hsn");
  EXPECT_EQ(pos.line, 1);

  HScriptFile g;
  ASSERT_TRUE(g.RestorePosition(pos));
  ASSERT_TRUE(g.FetchNextLine(line));
  EXPECT_EQ(line, "hello");

  // A missing file leaves the reader empty; the cursor is set all the same.
  EXPECT_FALSE(g.RestorePosition({"scn\\missing.hsn", 7}));
  EXPECT_EQ(g.GetLineCount(), 0);
  EXPECT_EQ(g.GetPath(), "");
  FixedPoint v = 1;
  // g held #K=5 from start.hsn until the failed load dropped its keys along with its lines and
  // path.
  EXPECT_FALSE(g.GetNumber("#K", v, 0));
  EXPECT_EQ(g.GetCursor(), 7);
}

}  // namespace
}  // namespace hestrel
