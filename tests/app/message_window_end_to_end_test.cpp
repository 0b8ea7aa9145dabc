// A message window in a whole game, run by the program headless with the
// installed fonts: its letters one a frame, its click and page waits with
// their icons, a choice clicked, a rewind in the history colour and cancel
// back to the live page; then read text passed in a second run through the
// already-read file, and shown letter by letter again without it.
//
// What each screenshot must show is computed here from the face file
// fontconfig names for the window's face (advances read with FreeType),
// the layout rules (glyph after glyph from the area's left edge, each line
// as high as the size and one pixel of feed under it) and one letter a
// frame at the default letter speed (16 ms a letter, 16 ms a frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "platform/text/real_fonts.h"
#include "platform/text/sjis.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
using test_tools::CodePoints;
using test_tools::EndToEnd;
using test_tools::FaceAdvances;
using test_tools::PngPixels;

// The window: a 600 x 160 box centred 10 pixels above the bottom, the text
// area 16, 12 inside it; letters of size 24 in "ＭＳ ゴシック" (IPAGothic).
constexpr int kOriginX = 20, kOriginY = 310;
constexpr int kAreaX = kOriginX + 16, kAreaY = kOriginY + 12, kAreaW = 568, kAreaH = 136;
constexpr int kSize = 24, kLine = kSize + 1;
constexpr uint32_t kBox = 0x203040, kIconC = 0xFF8000, kIconN = 0x00C0FF;
constexpr uint32_t kLive = 0xFFFFFF, kHistory = 0xFFDEAD;
constexpr int kIcon = 12, kIconDrop = 6;  // the icons' pictures, drawn 6 below the line's top

const char* const kWindow =
    "#CGN=3\r\n"
    "$CGF=\"<600*160:203040>\",\"<12*12:FF8000>\",\"<12*12:00C0FF>\"\r\n"
    "#ALL=0,0,1,1,2,2\r\n"
    "#TFC=0,1,2,100,101\r\n"
    "#TPS=1,2,0,-10,600,160\r\n"
    "#TXA=16,12,568,136\r\n"
    "$TDF=\"<FONT=0><SIZE=24>\"\r\n"
    "#TBP=0,0\r\n"
    "#TIP=1,2\r\n"
    ":0\r\n@ADR 0,0,0\r\n@CWT 1000000\r\n"
    ":1\r\n@ADR 1,0,6\r\n@CWT 1000000\r\n"
    ":2\r\n@ADR 2,0,6\r\n@CWT 1000000\r\n";

const std::string kLine1 = "むかしむかし、ある村に";
const std::string kLine2 = "おじいさんが住んでいました。";
const std::string kLine3 = "ある日、おじいさんは山へ行きました。";
const std::string kChoice1 = "山へ行く", kChoice2 = "川へ行く", kAfter = "そして物語は続く";

struct Box {
  int x, y, w;
};
struct Icon {
  int x, y;
  uint32_t colour;
};

class MessageWindowEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    auto sjis = [](const std::string& utf8) { return platform::Utf8ToSjis(utf8); };
    Put("Msg.HSK", "$GSS=\"start.hsn\"\r\n$GMF=\":Normal\"\r\n");
    Put("w.htx", kWindow);
    Put("start.hsn", "@CDF #c\r\n@LLD 0,\"<640*480:000000>\"\r\n@LLD 1,\"w.htx\"\r\n@LUD\r\n" +
                         sjis(kLine1) + "<C>\r\n" + sjis(kLine2) + "<N>\r\n" + sjis(kLine3) + "<C>\r\n<SEL>" +
                         sjis(kChoice1) + "\r\n<SEL>" + sjis(kChoice2) + "\r\n" + sjis(kAfter) +
                         "\r\n@CLS #c\r\n@FWN \"Choice\",#c\r\n");
  }

  // The glyph boxes of the first n characters of a line, on text line row.
  std::vector<Box> Boxes(const FaceAdvances& face, const std::string& utf8, int row, size_t n) const {
    std::vector<Box> out;
    int pen = 0;
    for (char32_t c : CodePoints(utf8)) {
      if (out.size() == n) break;
      const int a = face.Advance(c);
      out.push_back({kAreaX + pen, kAreaY + row * kLine, a});
      pen += a;
    }
    return out;
  }
  // The x where the line's pen stands after all its characters.
  static int LineEnd(const FaceAdvances& face, const std::string& utf8) {
    int pen = 0;
    for (char32_t c : CodePoints(utf8)) pen += face.Advance(c);
    return kAreaX + pen;
  }

  // Every box holds ink, ink lies only in the boxes (or is the icon's
  // picture), the rest of the text area is the window's colour; among the
  // pixels of full coverage some are the colour wanted and none the other
  // text colour.
  static void CheckText(const std::vector<uint32_t>& shot, const std::vector<Box>& boxes, const Icon* icon,
                        uint32_t colour) {
    ASSERT_EQ(shot.size(), 640u * 480u);
    const uint32_t other = colour == kLive ? kHistory : kLive;
    std::vector<bool> inked(boxes.size(), false);
    int stray = 0, wanted = 0, wrong = 0;
    for (int y = kAreaY; y < kAreaY + kAreaH; ++y) {
      for (int x = kAreaX; x < kAreaX + kAreaW; ++x) {
        const uint32_t p = shot[static_cast<size_t>(y * 640 + x)];
        int owner = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
          if (x >= boxes[b].x && x < boxes[b].x + boxes[b].w && y >= boxes[b].y && y < boxes[b].y + kSize) {
            owner = static_cast<int>(b);
          }
        }
        if (owner >= 0) {
          inked[static_cast<size_t>(owner)] = inked[static_cast<size_t>(owner)] || p != kBox;
          wanted += p == colour;
          wrong += p == other;
          continue;
        }
        if (icon && x >= icon->x && x < icon->x + kIcon && y >= icon->y && y < icon->y + kIcon) {
          if (p != icon->colour && stray++ < 5) ADD_FAILURE() << "the icon is not at " << x << "," << y;
          continue;
        }
        if (p != kBox && stray++ < 5) {
          ADD_FAILURE() << "ink outside every box at " << x << "," << y << ": " << std::hex << p;
        }
      }
    }
    for (size_t b = 0; b < boxes.size(); ++b) EXPECT_TRUE(inked[b]) << "no ink in box " << b;
    if (!boxes.empty()) {
      EXPECT_GT(wanted, 0) << "no pixel in " << std::hex << colour;
    }
    EXPECT_EQ(wrong, 0) << "pixels in " << std::hex << other;
  }

  std::vector<uint32_t> Shot(const stdfs::path& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    return PngPixels(dir / name);
  }
  // Runs the game with a shot of every frame into dir.
  int RunShots(const stdfs::path& dir, const std::string& input, int frames) {
    stdfs::create_directories(dir);
    std::vector<std::string> args = {"--frames", std::to_string(frames), "--shot-every", "1", "--shot-dir",
                                     dir.string()};
    if (!input.empty()) {
      Put("input.txt", input);
      args.insert(args.end(), {"--input", (dir_ / "input.txt").string()});
    }
    return Run(dir_, args);
  }
  // Keeps a shot where a person can look at it.
  static void Keep(const stdfs::path& dir, int frame, const std::string& name) {
    stdfs::create_directories(HESTREL_TEST_OUTPUT);
    char file[32];
    std::snprintf(file, sizeof file, "frame-%06d.png", frame);
    std::error_code ec;
    stdfs::copy_file(dir / file, stdfs::path(HESTREL_TEST_OUTPUT) / ("message-window-" + name + ".png"),
                     stdfs::copy_options::overwrite_existing, ec);
  }
};

TEST_F(MessageWindowEndToEnd, LettersWaitsAChoiceAndARewindThenReadTextAcrossRuns) {
  REQUIRE_IPA_FONTS();
  const FaceAdvances face("IPAGothic", kSize);
  ASSERT_TRUE(face.Opened());
  const size_t n1 = CodePoints(kLine1).size(), n2 = CodePoints(kLine2).size(), n3 = CodePoints(kLine3).size();
  ASSERT_LE(LineEnd(face, kLine3) + kSize, kAreaX + kAreaW) << "each first line fits on one line";

  // The frames: the first shows the layers (@LUD ends the script's frame),
  // the text starts in the next, one letter a frame; a wait's tag takes a
  // frame of its own, and so does each line end.
  const int first = 2;
  const int c1 = first + static_cast<int>(n1);  // the C wait after line 1
  const int click1 = c1 + 2;
  const int start2 = click1 + 2;  // after the line end of line 1
  const int n2wait = start2 + static_cast<int>(n2);
  const int click2 = n2wait + 2;  // clears the page
  const int start3 = click2 + 2;  // the line end after N adds no line
  const int c3 = start3 + static_cast<int>(n3);
  const int rewind = c3 + 2;
  const int cancel = rewind + 3;
  const int restart3 = cancel + 2;
  const int c3again = restart3 + static_cast<int>(n3);
  const int click3 = c3again + 2;
  const int choices = click3 + 3;  // the line end, then one selection line a frame
  const int choose = choices + 3;
  // The second choice's rectangle: the page's third text line.
  const int choiceY = kAreaY + 2 * kLine + kSize / 2;

  const std::string click = " mouse move 320 200\n";
  std::string input;
  for (const int f : {click1, click2, click3}) {
    input += std::to_string(f) + click + std::to_string(f) + " mouse down left\n" + std::to_string(f) +
             " mouse up left\n";
  }
  input += std::to_string(rewind) + " menu 50035\n" + std::to_string(cancel) + " key tap Space\n";
  input += std::to_string(choose - 1) + " mouse move 320 " + std::to_string(choiceY) + "\n" +
           std::to_string(choose) + " mouse down left\n" + std::to_string(choose + 1) + " mouse up left\n";

  const stdfs::path shots1 = dir_ / "shots1";
  ASSERT_EQ(RunShots(shots1, input, 200), 0) << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;
  EXPECT_EQ(stderr_.find("not in the menu"), std::string::npos) << stderr_;
  const std::string ini = Read(dir_ / "Msg.INI");
  EXPECT_NE(ini.find("Game.Choice=101\r\n"), std::string::npos) << ini;
  ASSERT_TRUE(stdfs::exists(dir_ / "Msg.SPL"));

  {
    SCOPED_TRACE("line 1, a letter a frame");
    for (size_t k = 0; k < n1; ++k) {
      SCOPED_TRACE(k);
      CheckText(Shot(shots1, first + static_cast<int>(k)), Boxes(face, kLine1, 0, k + 1), nullptr, kLive);
    }
    const Icon iconC{LineEnd(face, kLine1), kAreaY + kIconDrop, kIconC};
    CheckText(Shot(shots1, c1), Boxes(face, kLine1, 0, n1), &iconC, kLive);
    Keep(shots1, c1, "click-wait");
  }
  {
    SCOPED_TRACE("line 2 below it, then the N wait");
    std::vector<Box> boxes = Boxes(face, kLine1, 0, n1);
    for (const Box& b : Boxes(face, kLine2, 1, 3)) boxes.push_back(b);
    CheckText(Shot(shots1, start2 + 2), boxes, nullptr, kLive);
    boxes.resize(n1);
    for (const Box& b : Boxes(face, kLine2, 1, n2)) boxes.push_back(b);
    const Icon iconN{LineEnd(face, kLine2), kAreaY + kLine + kIconDrop, kIconN};
    CheckText(Shot(shots1, n2wait), boxes, &iconN, kLive);
    Keep(shots1, n2wait, "page-wait");
    CheckText(Shot(shots1, click2), {}, nullptr, kLive);  // the click clears the page
  }
  {
    SCOPED_TRACE("line 3 on the new page");
    for (const int k : {0, 5, static_cast<int>(n3) - 1}) {
      SCOPED_TRACE(k);
      CheckText(Shot(shots1, start3 + k), Boxes(face, kLine3, 0, static_cast<size_t>(k) + 1), nullptr, kLive);
    }
  }
  {
    SCOPED_TRACE("the rewind: line 1 at once in the history colour, with its wait");
    CheckText(Shot(shots1, rewind), {}, nullptr, kLive);
    const Icon iconC{LineEnd(face, kLine1), kAreaY + kIconDrop, kIconC};
    CheckText(Shot(shots1, rewind + 1), Boxes(face, kLine1, 0, n1), &iconC, kHistory);
    Keep(shots1, rewind + 1, "rewind");
  }
  {
    SCOPED_TRACE("cancel: the live page again, letter by letter");
    CheckText(Shot(shots1, cancel), {}, nullptr, kLive);
    CheckText(Shot(shots1, cancel + 1), {}, nullptr, kLive);
    for (size_t k = 0; k < n3; ++k) {
      SCOPED_TRACE(k);
      CheckText(Shot(shots1, restart3 + static_cast<int>(k)), Boxes(face, kLine3, 0, k + 1), nullptr, kLive);
    }
    std::vector<Box> boxes = Boxes(face, kLine3, 0, n3);
    for (const Box& b : Boxes(face, kChoice1, 1, 4)) boxes.push_back(b);
    for (const Box& b : Boxes(face, kChoice2, 2, 4)) boxes.push_back(b);
    CheckText(Shot(shots1, choices), boxes, nullptr, kLive);
    Keep(shots1, choices, "choice");
  }

  // The second run: skipping read text, the marks of the first run, no
  // input. Each display's first line shows whole a frame after its first
  // letter, every wait passes, and the run stops at the choice.
  std::string settings = Read(dir_ / "Msg.INI");
  const size_t choice = settings.find("Game.Choice=101\r\n");
  ASSERT_NE(choice, std::string::npos);
  settings.erase(choice, 17);
  Put("Msg.INI", settings + "System.PassedSkip=1\r\n");
  const stdfs::path shots2 = dir_ / "shots2";
  ASSERT_EQ(RunShots(shots2, "", 60), 0) << stderr_;
  CheckText(Shot(shots2, first), Boxes(face, kLine1, 0, 1), nullptr, kLive);
  const Icon iconC{LineEnd(face, kLine1), kAreaY + kIconDrop, kIconC};
  CheckText(Shot(shots2, first + 1), Boxes(face, kLine1, 0, n1), &iconC, kLive);
  {
    std::vector<Box> boxes = Boxes(face, kLine3, 0, n3);
    for (const Box& b : Boxes(face, kChoice1, 1, 4)) boxes.push_back(b);
    for (const Box& b : Boxes(face, kChoice2, 2, 4)) boxes.push_back(b);
    CheckText(Shot(shots2, 60), boxes, nullptr, kLive);
  }
  EXPECT_EQ(Read(dir_ / "Msg.INI").find("Game.Choice"), std::string::npos) << "no choice was made";

  // The third run, without the file: every line is new, one letter a frame.
  stdfs::remove(dir_ / "Msg.SPL");
  const stdfs::path shots3 = dir_ / "shots3";
  ASSERT_EQ(RunShots(shots3, "", 20), 0) << stderr_;
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    CheckText(Shot(shots3, first + static_cast<int>(k)), Boxes(face, kLine1, 0, k + 1), nullptr, kLive);
  }
  CheckText(Shot(shots3, 20), Boxes(face, kLine1, 0, n1), &iconC, kLive);
}

}  // namespace
}  // namespace hestrel
