// Whole games run by the program itself: "hestrel --headless GAME" in a
// child process, checked by its exit status, its standard error and the
// files it leaves in the game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "datafile/pack_tools.h"
#include "platform/text/real_fonts.h"
#include "platform/text/sjis.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
using test_tools::AlphaOver;
using test_tools::Bmp24;
using test_tools::CodePoints;
using test_tools::EndToEnd;
using test_tools::FaceAdvances;
using test_tools::PngPixels;

TEST_F(EndToEnd, StartScriptComputesAndStoresSettings) {
  Put("Compute.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("table.dat",
      "; numbers, a name and a grid\r\n#DT2=3,4,5\r\n$DT6=\"Hestrel\"\r\n"
      "$DVL=\".\",\"#\",\"o\"\r\n#DVN=0,1,2\r\n>#.o#\r\n");
  Put("start.hsn",
      "; sums 1 to 10, then reads the table\r\n"
      "@CDF #i,#sum,#avg,#neg,$nam,#t[3],#g[4],#x\r\n"
      ":LOP\r\n"
      "@CFM #i=#i+1\r\n"
      "@CFM #sum=#sum+#i\r\n"
      "@CIF #i<10,\":LOP\"\r\n"
      "@CFM #avg=#sum/4\r\n"
      "@CFM #neg=0-#avg\r\n"
      "@FDF \"table.dat\",2\r\n"
      "@FDN #t[0],#t[1],#t[2]\r\n"
      "@FDF \"table.dat\",6\r\n"
      "@FDN $nam\r\n"
      "@FRA \"table.dat\",#g\r\n"
      "@CFM #x=#t[1]*#t[2]\r\n"
      "@FWN \"Sum\",#sum\r\n"
      "@FWN \"Average\",#avg\r\n"
      "@FWN \"Negative\",#neg\r\n"
      "@FWN \"Table\",#t[0]+#x\r\n"
      "@FWS \"Name\",$nam+\"!\"\r\n"
      "@FWN \"Grid\",#g[3]\r\n"
      "@CED\r\n");
  EXPECT_EQ(Run(dir_), 0) << stderr_;
  EXPECT_EQ(Read(dir_ / "Compute.INI"),
            "Game.Sum=55\r\nGame.Average=13.75\r\nGame.Negative=-13.75\r\nGame.Table=23\r\n"
            "Game.Name=Hestrel!\r\nGame.Grid=1\r\nSystem.ScreenMode=0\r\n");
  EXPECT_EQ(stderr_.find("messagebox"), std::string::npos) << stderr_;
}

TEST_F(EndToEnd, WrongLineShowsTheErrorBoxAndTheGameReachesItsEnd) {
  Put("Compute.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("start.hsn", "@CDF #a\r\n@CFM #a=1+\r\n@FWN \"Reached\",1\r\n@CED\r\n");
  EXPECT_EQ(Run(dir_), 0) << stderr_;
  EXPECT_NE(stderr_.find("messagebox: 実行時エラー: スクリプト(@CFM #a=1+)内の計算式に誤りがある."),
            std::string::npos)
      << stderr_;
  EXPECT_EQ(Read(dir_ / "Compute.INI"), "Game.Reached=1\r\nSystem.ScreenMode=0\r\n");
}

// The files below a folder, relative to it.
std::vector<std::string> FilesBelow(const stdfs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(dir)) {
    out.push_back(stdfs::relative(e.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(EndToEnd, PathWithoutAGameSaysWhatWasLookedForAndCreatesNothing) {
  const stdfs::path games = dir_ / "games";
  stdfs::create_directory(games);
  const std::vector<std::string> before = FilesBelow(games);
  for (const char* name : {"no_such_game", "missing.exe", "missing.HSK"}) {
    SCOPED_TRACE(name);
    const stdfs::path path = games / name;
    EXPECT_NE(Run(path), 0);
    const std::string stem = stdfs::path(name).stem().string();
    EXPECT_EQ(stderr_, "hestrel: no game at " + path.string() +
                           ": no such file or folder, and neither " + (games / stem).string() +
                           ".HSK nor " + (games / stem / "Game.HSK").string() + " exists\n");
    EXPECT_EQ(FilesBelow(games), before);
  }
}

TEST_F(EndToEnd, ProgramFileNeedNotExistWhenItsDefinitionDoes) {
  struct Case {
    const char* path;           // what the command line names
    const char* definition;     // the file written, or "" for none
    const char* program;        // a program file written, or "" for none
    const char* settings;       // the settings file the run leaves
  };
  const Case cases[] = {
      {"Block.exe", "block.hsk", "", "Block.INI"},
      {"Named.exe", "NAMED/game.hsk", "", "Named.INI"},
      {"Plain.exe", "", "Plain.exe", "Plain.INI"},  // no definition: every default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const stdfs::path folder = dir_ / stdfs::path(c.path).stem();
    stdfs::create_directories(folder);
    if (*c.definition) {
      stdfs::create_directories((folder / c.definition).parent_path());
      std::ofstream(folder / c.definition, std::ios::binary) << "$GSS=\"start.hsn\"\r\n";
      std::ofstream(folder / "start.hsn", std::ios::binary) << "@FWN \"Ran\",1\r\n@CED\r\n";
    }
    if (*c.program) std::ofstream(folder / c.program) << "";
    EXPECT_EQ(Run(folder / c.path), 0) << stderr_;
    EXPECT_EQ(stderr_.find("no game"), std::string::npos) << stderr_;
    const std::string ini = Read(folder / c.settings);
    EXPECT_EQ(ini.find("Game.Ran=1\r\n") != std::string::npos, *c.definition != '\0') << ini;
    EXPECT_NE(ini.find("System.ScreenMode=0\r\n"), std::string::npos) << ini;
  }
}

TEST_F(EndToEnd, BoxWithALineFeedIsPrintedOnOneLine) {
  // A lone LF does not end a script line, so the box quotes it.
  Put("Compute.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("start.hsn", "@CDF #a\r\n@CFM #a=1+\n2\r\n@CED\r\n");
  EXPECT_EQ(Run(dir_), 0) << stderr_;
  EXPECT_NE(stderr_.find("messagebox: 実行時エラー: スクリプト(@CFM #a=1+\\n2)に誤りがある.\n"),
            std::string::npos)
      << stderr_;
  EXPECT_EQ(stderr_.find("\n2)"), std::string::npos) << stderr_;
}

TEST_F(EndToEnd, HeadlessRunsHaveAFixedDateAndRandomSeed) {
  Put("Compute.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("start.hsn",
      "@CDF #a,#b\r\n@FRD #a,1000000\r\n@FRD #b,1000000\r\n@FWN \"A\",#a\r\n@FWN \"B\",#b\r\n"
      "@FWN \"Date\",#_yy*10000+#_mm*100+#_dd\r\n@FWN \"Time\",#_h_*10000+#_m_*100+#_s_\r\n"
      "@CED\r\n");
  std::mt19937 seededWithZero(0);
  const unsigned a = seededWithZero() % 1000000, b = seededWithZero() % 1000000;
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run(dir_), 0) << stderr_;
    EXPECT_EQ(Read(dir_ / "Compute.INI"), "Game.A=" + std::to_string(a) + "\r\nGame.B=" +
                                              std::to_string(b) +
                                              "\r\nGame.Date=20000101\r\nGame.Time=0\r\n"
                                              "System.ScreenMode=0\r\n");
  }
}

TEST_F(EndToEnd, FilesWithLfOnlyLineEndsAreOneLine) {
  struct Case {
    const char* name;
    const char* definition;
    const char* script;
    bool box;  // a script-error box quoting the whole script
  };
  const Case cases[] = {
      // The caption's quoted text runs into the start script's name.
      {"definition file", "$GSS=\"start.hsn\"\n$GCP=\"x\"\n", "@FWN \"Ran\",1\r\n@CED\r\n", false},
      // The first command takes the later lines as its arguments.
      {"script", "$GSS=\"start.hsn\"\r\n", "@CDF #a\n@FWN \"Ran\",1\n@CED\n", true},
      {"script starting with a comment", "$GSS=\"start.hsn\"\r\n", "; c\n@FWN \"Ran\",1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove(dir_ / "Compute.INI");
    Put("Compute.HSK", c.definition);
    Put("start.hsn", c.script);
    EXPECT_EQ(Run(dir_, {"--shot-at", "60:" + (dir_ / "late.png").string()}), 0) << stderr_;
    EXPECT_FALSE(stdfs::exists(dir_ / "late.png")) << "the game ends at once";
    EXPECT_EQ(Read(dir_ / "Compute.INI"), "System.ScreenMode=0\r\n");
    EXPECT_EQ(stderr_.find("スクリプト(@CDF #a\\n@FWN \"Ran\",1\\n@CED\\n)") != std::string::npos,
              c.box)
        << stderr_;
  }
}

TEST_F(EndToEnd, DeclarationsPastTheTotalCapShowTheBoxAndTheGameGoesOn) {
  // 200 arrays of a million numbers would take 1.6 GB; the first three fit
  // the run's total beside the system variables, every later one is
  // refused with its box.
  std::string script;
  for (int i = 0; i < 200; ++i) {
    script += "@CDF #";
    script += static_cast<char>('a' + i / 26);
    script += static_cast<char>('a' + i % 26);
    script += "[1000000]\r\n";
  }
  script += "@CFM #aa[999999]=7\r\n@FWN \"Last\",#aa[999999]\r\n@CED\r\n";
  Put("Compute.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("start.hsn", script);
  EXPECT_EQ(Run(dir_), 0) << stderr_.substr(0, 2000);
  EXPECT_NE(stderr_.find("messagebox: 実行時エラー: 変数(#ad_) の要素数 1000000 で全変数の要素数が上限 "
                         "4000000 を超える."),
            std::string::npos)
      << stderr_.substr(0, 2000);
  EXPECT_EQ(stderr_.find("変数(#ac_)"), std::string::npos);
  EXPECT_EQ(Read(dir_ / "Compute.INI"), "Game.Last=7\r\nSystem.ScreenMode=0\r\n");
}

uint32_t AddSaturated(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= std::min<uint32_t>(((s >> shift) & 0xFF) + ((d >> shift) & 0xFF), 255) << shift;
  }
  return out;
}

TEST_F(EndToEnd, LayersShowPicturesOptionsAndBoxes) {
  // The background comes from a folder archive; the sprite's key colour has
  // red and blue apart, so a key converted twice would miss it.
  auto background = [](int x, int y) { return uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF)); };
  constexpr uint32_t kKey = 0xFF0080, kSprite = 0x00C000, kGlow = 0x808080;
  auto sprite = [](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 25 ? kSprite : kKey; };
  Put("bg.dat", test_tools::BuildArchive("yanepkEx", {{"back.bmp", Bmp24(640, 480, background), true}}));
  Put("sprite.bmp", Bmp24(40, 30, sprite));
  Put("glow.bmp", Bmp24(50, 50, [](int, int) { return kGlow; }));
  std::vector<uint32_t> fade;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) fade.push_back(uint32_t(x * 4) << 24 | 0xFFFFFF);
  }
  Put("fade.yga", test_tools::BuildYga(64, 32, fade, true));
  Put("Show.HSK", "$GSS=\"start.hsn\"\r\n");
  Put("start.hsn",
      "@LLP 0,0,0,\"bg\\back.bmp\"\r\n"
      "@LLP 1,100,80,\":&FF0080:sprite.bmp\"\r\n"
      "@LLP 2,300,200,\":+:glow.bmp\"\r\n"
      "@LLP 3,400,100,\"fade.yga\"\r\n"
      "@LLP 4,320,220,\"<100*60:0000FF:128>\"\r\n"
      "@LUD\r\n@CWT 100\r\n@LCL 1\r\n@LUD\r\n@CWT 1000\r\n@CED\r\n");
  EXPECT_EQ(Run(dir_, {"--shot-at", "3:" + (dir_ / "first.png").string(), "--shot-at",
                       "30:" + (dir_ / "second.png").string()}),
            0)
      << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;

  // The screens composed from the fixtures' pixels, layer by layer.
  auto compose = [&](bool withSprite) {
    std::vector<uint32_t> out(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint32_t p = background(x, y);
        if (withSprite && x >= 100 && x < 140 && y >= 80 && y < 110 && sprite(x - 100, y - 80) != kKey) {
          p = sprite(x - 100, y - 80);
        }
        if (x >= 300 && x < 350 && y >= 200 && y < 250) p = AddSaturated(kGlow, p);
        if (x >= 400 && x < 464 && y >= 100 && y < 132) p = AlphaOver(0xFFFFFF, p, uint32_t(x - 400) * 4);
        if (x >= 320 && x < 420 && y >= 220 && y < 280) p = AlphaOver(0x0000FF, p, 128);
        out[y * 640 + x] = p;
      }
    }
    return out;
  };
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "after the first @LUD" : "after @LCL 1 and the second @LUD");
    const std::vector<uint32_t> shot = PngPixels(dir_ / (first ? "first.png" : "second.png"));
    const std::vector<uint32_t> want = compose(first);
    ASSERT_EQ(shot.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(shot[i], want[i]) << "at " << i % 640 << "," << i / 640;
    }
  }
}

// ---- Static texts drawn with the installed fonts ----

// Where one glyph's picture lies on the screen.
struct GlyphBox {
  int x, y, w;
  bool blank;
  int item;
};

// The layout of the player's text rules for a text without tags or
// line-breaking characters: glyph after glyph at the running sum of the
// advances from the item's x; a glyph whose right edge would pass the limit
// (640 less the default right indent of 28) starts the next line, 28 high
// and one pixel of feed lower.
void LayOut(const FaceAdvances& face, const std::string& utf8, int x, int y, int item,
            std::vector<GlyphBox>& out) {
  int pen = 0, top = 0;
  for (char32_t c : CodePoints(utf8)) {
    const int a = face.Advance(c);
    if (pen > 0 && pen + a > 640 - 28) {
      pen = 0;
      top += 28 + 1;
    }
    out.push_back({x + pen, y + top, a, c == U' ', item});
    pen += a;
  }
}

// Every glyph's ink lies inside its box and every box of a glyph that is not
// a blank holds ink; nothing else on the screen is other than black. Item
// 0's pixels are white at one of the five levels of a 2 x 2 average of a
// monochrome mask.
void CheckGlyphs(const std::vector<uint32_t>& shot, const std::vector<GlyphBox>& boxes) {
  ASSERT_EQ(shot.size(), 640u * 480u);
  std::vector<int> owner(shot.size(), -1);
  for (size_t b = 0; b < boxes.size(); ++b) {
    for (int y = boxes[b].y; y < boxes[b].y + 28; ++y) {
      for (int x = boxes[b].x; x < boxes[b].x + boxes[b].w; ++x) owner[static_cast<size_t>(y * 640 + x)] = static_cast<int>(b);
    }
  }
  std::vector<bool> inked(boxes.size(), false);
  int stray = 0, offLevel = 0;
  for (size_t i = 0; i < shot.size(); ++i) {
    const uint32_t p = shot[i];
    if (owner[i] < 0) {
      if (p != 0 && stray++ < 5) ADD_FAILURE() << "ink outside every box at " << i % 640 << "," << i / 640;
      continue;
    }
    inked[static_cast<size_t>(owner[i])] = inked[static_cast<size_t>(owner[i])] || p != 0;
    if (boxes[static_cast<size_t>(owner[i])].item != 0) continue;
    const uint32_t v = p & 0xFF;
    const bool level = v == 0 || v == 63 || v == 127 || v == 191 || v == 255;
    if ((!level || p != v * 0x010101u) && offLevel++ < 5) {
      ADD_FAILURE() << "item 0 pixel " << std::hex << p << std::dec << " at " << i % 640 << "," << i / 640;
    }
  }
  for (size_t b = 0; b < boxes.size(); ++b) {
    EXPECT_EQ(inked[b], !boxes[b].blank) << "item " << boxes[b].item << ", box at " << boxes[b].x << "," << boxes[b].y;
  }
}

// The pixels of a rectangle of a screenshot, row by row.
std::vector<uint32_t> Crop(const std::vector<uint32_t>& shot, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int r = y; r < y + h; ++r) {
    out.insert(out.end(), shot.begin() + r * 640 + x, shot.begin() + r * 640 + x + w);
  }
  return out;
}

TEST_F(EndToEnd, StaticTextsFollowTheScriptWithTheInstalledFonts) {
  REQUIRE_IPA_FONTS();
  const FaceAdvances gothic("IPAPGothic", 28), mincho("IPAMincho", 28), fixed("IPAGothic", 28);
  ASSERT_TRUE(gothic.Opened());
  ASSERT_TRUE(mincho.Opened());
  ASSERT_TRUE(fixed.Opened());
  const std::string caption = "漢字とかなカナ、ABC ";
  const std::string mincho_line = "明朝体で書いた一行";
  const std::string long_line = "いろはにほへとちりぬるをわかよたれそつねならむうゐのおくやまけふこえてあさきゆめみしゑひもせす";
  auto sjis = [](const std::string& utf8) { return platform::Utf8ToSjis(utf8); };
  Put("Show.HSK", "$GSS=\"start.hsn\"\r\n#GTA=1\r\n");
  // The player's font, so the advances vary.
  Put("Show.INI", "System.TextFont=" + sjis("ＭＳ Ｐゴシック") + "\r\n");
  Put("texts.hst", "$STT=\"" + sjis(caption) + "{#sco}\"\r\n$STT=\"<FONT=1>" + sjis(mincho_line) +
                       "\",\"" + sjis(long_line) +
                       "\",\"<FONT=0>" + sjis(mincho_line) + "\"\r\n#STP=0,20,20,1,20,80,2,0,300,3,20,420\r\n");
  Put("start.hsn",
      "@CDF #sco\r\n@CFM #sco=123\r\n"
      "@LLD 0,\"<640*480:000000>\"\r\n@LLD 1,\"texts.hst\"\r\n@LUD\r\n@CWT 500\r\n"
      "@CFM #sco=4567\r\n@TUD 1\r\n@CWT 500\r\n"
      "@TCP 1,1,20,240\r\n@TUD 1\r\n@CWT 500\r\n"
      "@TCV 1,1,0\r\n@TUD 1\r\n@CWT 500\r\n@CED\r\n");
  const std::string out = std::string(HESTREL_TEST_OUTPUT) + "/static-texts-";
  stdfs::create_directories(HESTREL_TEST_OUTPUT);
  const std::array<std::string, 4> steps = {"shown", "value", "moved", "hidden"};
  std::vector<std::string> args;
  for (size_t k = 0; k < steps.size(); ++k) {
    args.insert(args.end(), {"--shot-at", std::to_string(15 + 30 * k) + ":" + out + steps[k] + ".png"});
  }
  ASSERT_EQ(Run(dir_, args), 0) << stderr_;
  EXPECT_EQ(stderr_.find("log:"), std::string::npos) << stderr_;

  auto boxes = [&](const std::string& score, int minchoY, bool minchoShown) {
    std::vector<GlyphBox> b;
    LayOut(gothic, caption + score, 20, 20, 0, b);
    if (minchoShown) LayOut(mincho, mincho_line, 20, minchoY, 1, b);
    LayOut(gothic, long_line, 0, 300, 2, b);
    LayOut(fixed, mincho_line, 20, 420, 3, b);
    return b;
  };
  std::vector<std::vector<uint32_t>> shots;
  for (const std::string& step : steps) shots.push_back(PngPixels(out + step + ".png"));
  const std::vector<GlyphBox> first = boxes("123", 80, true);
  ASSERT_GT(first.back().y, 300) << "the long line wraps";
  const std::vector<std::vector<GlyphBox>> expected = {first, boxes("4567", 80, true), boxes("4567", 240, true),
                                                       boxes("4567", 240, false)};
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(steps[k]);
    CheckGlyphs(shots[k], expected[k]);
  }
  // Item 1 moved by @TCP is the same picture 160 pixels lower; hidden by
  // @TCV, its band is black.
  int width = 0;
  for (char32_t c : CodePoints(mincho_line)) width += mincho.Advance(c);
  EXPECT_EQ(Crop(shots[2], 20, 240, width, 28), Crop(shots[1], 20, 80, width, 28));
  EXPECT_NE(Crop(shots[1], 20, 80, width, 28), Crop(shots[1], 20, 420, width, 28))
      << "item 1 is drawn in Mincho, item 3 the same line in Gothic";
  EXPECT_EQ(Crop(shots[3], 20, 240, width, 28), std::vector<uint32_t>(static_cast<size_t>(width) * 28, 0u));
}

}  // namespace
}  // namespace hestrel
