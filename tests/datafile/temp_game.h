// A test fixture with the drives on fresh folders: G: (the game folder), W:
// and T: under one temporary directory, the current directory and the
// data-file base directory at G:\. Everything comes back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "platform/fs/drives.h"

namespace hestrel::test_tools {

class TempGame : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace pfs = platform::fs;
    for (char d : {'G', 'W', 'T'}) saved_.push_back(pfs::DriveRoot(d));
    std::string tmpl = (std::filesystem::temp_directory_path() / "hestrel-df-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = tmpl;
    for (const char* sub : {"game", "user", "temp"}) std::filesystem::create_directory(base_ / sub);
    pfs::SetDriveRoot('G', Host("game"));
    pfs::SetDriveRoot('W', Host("user"));
    pfs::SetDriveRoot('T', Host("temp"));
    ASSERT_TRUE(pfs::SetCurrentDirectory("G:\\"));
    CDataFile::SetCurrentDir("G:\\");
  }
  void TearDown() override {
    namespace pfs = platform::fs;
    pfs::SetDriveRoot('G', Host("game"));
    EXPECT_TRUE(pfs::SetCurrentDirectory("G:\\"));
    CDataFile::SetCurrentDir("G:\\");
    pfs::SetDriveRoot('G', saved_[0]);
    pfs::SetDriveRoot('W', saved_[1]);
    pfs::SetDriveRoot('T', saved_[2]);
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  // A host path under the temporary directory; rel uses '/' and UTF-8.
  std::string Host(const std::string& rel) const { return (base_ / rel).string(); }
  // Writes a file in the game folder, making its folders.
  void Put(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path p = base_ / "game" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // The bytes of a file under the temporary directory.
  std::string Raw(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names of the files in T:.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(base_ / "temp"))
      out.push_back(e.path().filename().string());
    return out;
  }

  std::filesystem::path base_;
  std::vector<std::string> saved_;
};

}  // namespace hestrel::test_tools
