// What the end-to-end tests share: a temporary game folder, the program run
// headless on it in a child process (its exit status and standard error),
// pictures written as BMP files and the screenshots it leaves read back.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/bmp_writer.h"
#include "platform/graphics/picture.h"

extern char** environ;

namespace hestrel::test_tools {

namespace stdfs = std::filesystem;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "hestrel-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  static std::string Read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the program headless on the game folder with extra arguments;
  // returns its exit status, its standard error in stderr_.
  int Run(const stdfs::path& game, std::vector<std::string> extra = {}) {
    const stdfs::path err = dir_ / "stderr.txt";
    std::vector<std::string> args = {HESTREL_PROGRAM, "--headless", "--frames", "600"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(game.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    stderr_ = Read(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The file of the screenshot after the frame, in the game folder, and
  // the --shot-at arguments for the frames.
  std::string Shot(int frame) const { return (dir_ / ("shot-" + std::to_string(frame) + ".png")).string(); }
  std::vector<std::string> ShotsAt(const std::vector<int>& frames) const {
    std::vector<std::string> args;
    for (int f : frames) args.insert(args.end(), {"--shot-at", std::to_string(f) + ":" + Shot(f)});
    return args;
  }

  stdfs::path dir_;
  std::string stderr_;
};

// A 24-bit BMP of the pixels (0xRRGGBB), rows top-down.
inline std::string Bmp24(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  Bmp bmp{.width = w, .height = h, .bpp = 24};
  for (int y = 0; y < h; ++y) {
    bmp.values.emplace_back();
    for (int x = 0; x < w; ++x) bmp.values.back().push_back(pixel(x, y));
  }
  const Bytes bytes = WriteBmp(bmp);
  return {bytes.begin(), bytes.end()};
}

// The pixels of a PNG the program wrote, 0xRRGGBB.
inline std::vector<uint32_t> PngPixels(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  platform::DecodedPicture picture;
  EXPECT_TRUE(platform::DecodePicture(bytes.data(), bytes.size(), "png", picture, nullptr)) << file;
  return picture.pixels;
}

// The kit's blend of s over d at strength a (0..255), per channel
// (s * a + d * (255 - a) + 127) / 255.
inline uint32_t AlphaOver(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// The whole-pixel advances of one installed family at ppem pixels a side:
// the face file fontconfig names for the family, read with FreeType at
// that ppem, hinted (FT_LOAD_DEFAULT), advance.x >> 6.
class FaceAdvances {
 public:
  FaceAdvances(const std::string& family, int ppem) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    bool named = false;
    FcChar8* name = nullptr;
    for (int i = 0; match && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      named = named || family == reinterpret_cast<const char*>(name);
    }
    if (named && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      if (FT_Init_FreeType(&library_) == 0 &&
          FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face_) == 0) {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem));
      }
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  ~FaceAdvances() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FaceAdvances(const FaceAdvances&) = delete;
  FaceAdvances& operator=(const FaceAdvances&) = delete;

  bool Opened() const { return face_ != nullptr; }
  int Advance(char32_t c) const {
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int>(face_->glyph->advance.x >> 6);
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The code points of UTF-8 text.
inline std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) v = v << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += v;
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace hestrel::test_tools
