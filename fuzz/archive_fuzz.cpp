// Archives of arbitrary bytes: the entry table is read from memory and, with
// the member named by the first entry, the archive is also read through
// CDataFile from a game folder on a temporary directory, and its lines are
// walked. Nothing may read or write out of bounds.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/datafile.h"
#include "platform/fs/bytestream.h"
#include "platform/fs/drives.h"
#include "platform/fs/file.h"

namespace {

namespace pfs = hestrel::platform::fs;

void MountGameFolder() {
  static bool done = false;
  if (done) return;
  std::string dir = (std::filesystem::temp_directory_path() / "hestrel-fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  static std::string removeAtExit = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(removeAtExit, ec);
  });
  pfs::SetDriveRoot('G', dir);
  pfs::SetDriveRoot('T', dir);
  hestrel::CDataFile::SetCurrentDir("G:\\");
  done = true;
}

// The name field of the first entry, up to its first NUL.
std::string FirstName(const uint8_t* data, size_t size) {
  if (size < 12) return "a.txt";
  const size_t field = size >= 8 && std::memcmp(data, "yanepkDx", 8) == 0 ? 256 : 32;
  const size_t n = std::min(field, size - 12);
  const char* p = reinterpret_cast<const char*>(data + 12);
  return std::string(p, std::find(p, p + n, '\0') - p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MountGameFolder();
  std::string member = FirstName(data, size);
  if (member.empty()) member = "a.txt";

  // The table from memory, and the member's data cut from the bytes.
  hestrel::platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
  std::string lower = member;
  hestrel::CDataFile::ToLower(lower);
  hestrel::ArchiveMember m;
  if (hestrel::FindArchiveMember(in, lower, m) && hestrel::MemberFits(m, size) && m.packed) {
    auto stored = std::make_unique<uint8_t[]>(m.stored ? m.stored : 1);
    if (m.stored) std::memcpy(stored.get(), data + m.offset, m.stored);
    auto out = std::make_unique<uint8_t[]>(m.size ? m.size : 1);
    hestrel::LzssDecode(stored.get(), m.stored, out.get(), m.size);
  }

  // The same bytes as an archive in the game folder.
  if (!pfs::WriteAll("G:\\data.dat", data, size)) std::abort();
  hestrel::CDataFile file;
  if (file.Read("data\\" + member) == 0) {
    std::string line;
    while (file.ReadLine(line) == 0) {
    }
    file.Rewind();
    char buf[16];
    while (file.ReadLine(buf, sizeof buf) != 1) {
    }
    file.Rewind();
    while (file.ReadQuotedString(buf, sizeof buf) == 0) {
    }
  }
  return 0;
}
