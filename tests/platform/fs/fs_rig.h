// The fixture of the file-layer tests: G:, W: and T: on fresh folders under
// one temporary directory, with helpers that put and read host files there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/drives.h"
#include "platform/fs/file.h"

namespace hestrel::platform::fs::fs_test {

namespace stdfs = std::filesystem;

// Shift-JIS spellings used below. ソ and 表 have 0x5C ('\') as their trail byte.
inline const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";  // ソース
inline const std::string kTable = "\x95\x5C";                   // 表

// G:, W: and T: on fresh folders under one temporary directory, and the
// current directory at G:\. The previous drive roots and the default current
// directory come back afterwards.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (char d : {'G', 'W', 'T'}) saved_.push_back(DriveRoot(d));
    std::string tmpl = (stdfs::temp_directory_path() / "hestrel-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    for (const char* sub : {"game", "user", "temp"}) stdfs::create_directory(base_ / sub);
    SetDriveRoot('G', Host("game"));
    SetDriveRoot('W', Host("user"));
    SetDriveRoot('T', Host("temp"));
    ASSERT_TRUE(SetCurrentDirectory("G:\\"));
  }
  void TearDown() override {
    SetDriveRoot('G', Host("game"));  // so that the default G:\ can be made current again
    EXPECT_TRUE(SetCurrentDirectory("G:\\"));
    SetDriveRoot('G', saved_[0]);
    SetDriveRoot('W', saved_[1]);
    SetDriveRoot('T', saved_[2]);
    std::error_code ec;
    stdfs::remove_all(base_, ec);
  }

  // A host path under the temporary directory; rel uses '/' and raw bytes.
  std::string Host(const std::string& rel) const {
    return rel.empty() ? base_.string() : (base_ / rel).string();
  }
  void Put(const std::string& rel, const std::string& bytes) const {
    stdfs::create_directories(stdfs::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Raw(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The game folder the mapping cases look in.
  void MakeGameTree() const {
    for (const char* rel : {"game/data/BG01.bmp", "game/data/sub/x.txt", "game/ソース.txt",
                            "game/表/inner.txt", "game/Case.txt", "game/CASE.txt"})
      Put(rel, "x");
    Put("game/" + kTable + ".bin", "raw");  // a raw Shift-JIS name on disk
  }
  static std::string ReadRest(File& f, size_t chunk = 1 << 16) {
    std::string out;
    std::vector<char> buf(chunk);
    while (size_t n = f.Read(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
  }

  stdfs::path base_;
  std::vector<std::string> saved_;
};

}  // namespace hestrel::platform::fs::fs_test
