// Files the benchmarks read, written once into a folder of their own under
// T: and named as the engine names files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/drives.h"

namespace hestrel::bench {

// Writes bytes as fileName in a new folder under T: and returns its
// Windows-shaped name ("T:\folder\fileName"); aborts when it cannot.
inline std::string WriteTempFile(const std::string& fileName, const std::string& bytes) {
  const std::string temp = platform::fs::DriveRoot('T');
  std::string dir = temp + "/hestrel-bench-XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  const std::string leaf = std::filesystem::path(dir).filename().string();
  std::FILE* f = std::fopen((dir + "/" + fileName).c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    std::abort();
  return "T:\\" + leaf + "\\" + fileName;
}

}  // namespace hestrel::bench
