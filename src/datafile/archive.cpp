// The archive search order and the entry table reader.
#include "datafile/archive.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "datafile/datafile.h"

namespace hestrel {

namespace {

constexpr size_t kMagicSize = 8;

struct Layout {
  const char* magic;
  size_t nameSize;
  size_t entrySize;
  bool hasStoredSize;
};

constexpr Layout kLayouts[] = {
    {"yanepack", 32, 40, false},
    {"yanepkEx", 32, 44, true},
    {"yanepkDx", 256, 268, true},
};

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

std::vector<ArchiveCandidate> ArchiveCandidates(const std::string& fullName) {
  std::vector<ArchiveCandidate> out;
  std::string folder = fullName;
  if (CDataFile::GetParentDir(folder) != 0) return out;
  // Every round replaces the folder's last separator by ".", so the walk
  // ends after at most as many rounds as the name has separators.
  for (;;) {
    std::string parent = folder;
    if (CDataFile::GetParentDir(parent) != 0) break;  // a root: its archive is never tried
    // A folder that is not a prefix of the name came from "\" being
    // appended to a name without separators; nothing lies beside it.
    if (folder.size() > fullName.size() || fullName.compare(0, folder.size(), folder) != 0) break;
    ArchiveCandidate c;
    c.member = fullName.substr(folder.size());
    c.archive = folder.substr(0, folder.size() - 1) + ".dat";
    folder = c.archive;
    out.push_back(std::move(c));
    if (CDataFile::GetParentDir(folder) != 0) break;
  }
  return out;
}

bool FindArchiveMember(platform::ByteStream& in, const std::string& lowerMember,
                       ArchiveMember& out) {
  uint8_t head[kMagicSize + 4];
  if (in.Read(head, sizeof head) != sizeof head) return false;
  const Layout* layout = nullptr;
  for (const Layout& l : kLayouts)
    if (std::memcmp(head, l.magic, kMagicSize) == 0) layout = &l;
  if (!layout) return false;
  const uint32_t count = U32(head + kMagicSize);
  // A name longer than the field can never match, nor one with a NUL inside.
  if (lowerMember.size() > layout->nameSize || lowerMember.find('\0') != std::string::npos)
    return false;
  uint8_t entry[268];
  std::string name;
  for (uint32_t i = 0; i < count; ++i) {
    if (in.Read(entry, layout->entrySize) != layout->entrySize) return false;
    const char* field = reinterpret_cast<const char*>(entry);
    const size_t len = std::find(field, field + layout->nameSize, '\0') - field;
    if (len != lowerMember.size()) continue;
    name.assign(field, len);
    CDataFile::ToLower(name);
    if (name != lowerMember) continue;
    const uint8_t* p = entry + layout->nameSize;
    out.offset = U32(p);
    out.size = U32(p + 4);
    out.stored = layout->hasStoredSize ? U32(p + 8) : out.size;
    out.packed = out.stored != out.size;
    return true;
  }
  return false;
}

bool MemberFits(const ArchiveMember& member, uint64_t archiveLength) {
  const uint64_t end = uint64_t{member.offset} + member.stored;
  if (end > archiveLength) return false;
  return !member.packed || uint64_t{member.size} <= uint64_t{member.stored} * 9;
}

}  // namespace hestrel
