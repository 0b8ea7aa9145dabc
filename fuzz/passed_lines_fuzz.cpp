// The already-read file's reader on arbitrary files, read through text mode
// as the engine reads it: what it keeps must be well formed, and written
// back and read again (in memory and through a text-mode file) it must come
// back the same, with nothing reported damaged.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/bytestream.h"
#include "platform/fs/drives.h"
#include "platform/fs/file.h"
#include "script/passed_lines.h"

namespace {

using namespace hestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Drive G on a folder of its own, removed when the fuzzer exits.
struct TempDrive {
  TempDrive() {
    std::string dir = (std::filesystem::temp_directory_path() / "hestrel-spl-XXXXXX").string();
    Check(mkdtemp(dir.data()) != nullptr);
    path = dir;
    platform::fs::SetDriveRoot('G', dir);
  }
  ~TempDrive() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

bool Same(const HPassedLine& a, const HPassedLine& b) {
  if (a.FileCount() != b.FileCount()) return false;
  for (int32_t i = 0; i < a.FileCount(); ++i) {
    if (a.FileName(i) != b.FileName(i)) return false;
    const HBitFlags& x = a.Bits(i);
    const HBitFlags& y = b.Bits(i);
    if (x.BitCount() != y.BitCount()) return false;
    for (int32_t bit = 0; bit < x.BitCount(); ++bit) {
      if (x.Test(bit) != y.Test(bit)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempDrive drive;
  (void)drive;

  Check(platform::fs::WriteAll("G:\\in.spl", data, size));
  HPassedLine registry;
  registry.Load("G:\\in.spl");
  for (int32_t i = 0; i < registry.FileCount(); ++i) {
    const HBitFlags& bits = registry.Bits(i);
    Check(bits.BitCount() >= 0);
    Check(!bits.Test(-1) && !bits.Test(bits.BitCount()));
    // The bits a file holds were all in the input.
    Check(static_cast<uint64_t>(bits.BitCount()) <= uint64_t{size} * 8);
  }

  platform::MemoryStream memory;
  Check(registry.Write(memory));
  memory.Seek(0);
  HPassedLine fromMemory;
  Check(fromMemory.Read(memory));
  Check(Same(registry, fromMemory));

  platform::fs::File out;
  Check(out.Open("G:\\out.spl", "w"));
  Check(out.Write(memory.Bytes().data(), memory.Bytes().size()) == memory.Bytes().size());
  out.Close();
  HPassedLine fromFile;
  fromFile.Load("G:\\out.spl");
  Check(Same(registry, fromFile));
  return 0;
}
