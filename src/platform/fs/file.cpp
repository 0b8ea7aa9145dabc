// The C-runtime-style file: fopen modes, a read and a write buffer over one
// descriptor, text mode's CR LF, whole-file reads and writes, and whole-file
// replacement by a rename.
#include "platform/fs/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/fs/fs_internal.h"

namespace hestrel::platform::fs {

using namespace detail;

namespace {

// Gathers short reads until n bytes or the end of the file. An error after some bytes still
// returns those bytes; -1 means that nothing was read. The descriptor's own offset does not move.
ssize_t PreadFull(int fd, uint8_t* dst, size_t n, int64_t off) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = pread(fd, dst + done, n - done, off + static_cast<int64_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return done ? static_cast<ssize_t>(done) : -1;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

// Writes all of data, at off, or at the end when off is negative (append).
bool WriteFull(int fd, const uint8_t* data, size_t n, int64_t off) {
  size_t done = 0;
  while (done < n) {
    // The plain write relies on O_APPEND, which Open sets for the "a" modes, and it moves the
    // descriptor's offset, which FlushWrites reads back.
    ssize_t r = off < 0 ? write(fd, data + done, n - done)
                        : pwrite(fd, data + done, n - done, off + static_cast<int64_t>(done));
    if (r < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure, so the loop cannot spin. Bytes written before it stay in
    // the file.
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

struct OpenMode {
  bool read = false;
  bool write = false;
  bool append = false;
  bool create = false;
  bool truncate = false;
  bool text = true;
};

// The first letter sets the base mode; "+" and one of "b" or "t" may follow in either order, each
// once. "w+b" and "wb+" both give read, write, create, truncate and binary; "rw" gives nullopt.
std::optional<OpenMode> ParseMode(const char* mode) {
  if (!mode || !*mode) return std::nullopt;
  std::string_view m(mode);
  OpenMode out;
  size_t i = 1;
  switch (m[0]) {
    case 'r':
      out.read = true;
      break;
    case 'w':
      out.write = out.create = out.truncate = true;
      break;
    case 'a':
      out.write = out.create = out.append = true;
      // Skipping the "w" leaves the "+" for the loop. "aw" without "+" is not matched here, so the
      // loop meets the "w" and refuses it.
      if (m.substr(1, 2) == "w+") i = 2;  // the engine's "aw+" is "a+"
      break;
    default:
      return std::nullopt;
  }
  bool plus = false, binary = false, text = false;
  for (; i < m.size(); ++i) {
    switch (m[i]) {
      case '+':
        if (plus) return std::nullopt;
        plus = true;
        break;
      case 'b':
      case 't':
        if (binary || text) return std::nullopt;
        (m[i] == 'b' ? binary : text) = true;
        break;
      default:
        return std::nullopt;
    }
  }
  // Only the missing direction is added: create and truncate stay as the letter set them, so "r+"
  // does not create a file.
  if (plus) out.read = out.write = true;
  out.text = !binary;
  return out;
}

}  // namespace

// ---- File ----

File::~File() { Close(); }

// The members hold their in-class defaults here, so the Close inside the assignment finds no
// descriptor and does nothing.
File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  Close();
  fd_ = other.fd_;
  canRead_ = other.canRead_;
  canWrite_ = other.canWrite_;
  append_ = other.append_;
  text_ = other.text_;
  pos_ = other.pos_;
  rbuf_ = std::move(other.rbuf_);
  rStart_ = other.rStart_;
  rLen_ = other.rLen_;
  wbuf_ = std::move(other.wbuf_);
  wStart_ = other.wStart_;
  // From here on one object owns the descriptor; without this the source's destructor would close
  // it under the new owner.
  other.fd_ = -1;
  other.Reset();
  return *this;
}

// Forgets the file without flushing or closing it. The caller must already have closed the
// descriptor, handed it on or kept a copy.
void File::Reset() {
  fd_ = -1;
  canRead_ = canWrite_ = append_ = text_ = false;
  pos_ = 0;
  rbuf_.clear();
  rStart_ = 0;
  rLen_ = 0;
  wbuf_.clear();
  wStart_ = 0;
}

// The old file is closed before the mode is even parsed, so a failed Open leaves the object
// closed.
bool File::Open(const std::string& sjisPath, const char* mode) {
  Close();
  auto m = ParseMode(mode);
  if (!m) return false;
  auto r = Resolve(sjisPath, m->create);
  if (!r) return false;
  struct stat st;
  if (StatHost(r->host, st)) {
    if (!S_ISREG(st.st_mode)) return false;
    // The read-only attribute holds also for root.
    if (m->write && ReadOnlyHost(r->host, st)) return false;
  } else if (m->create) {
    // The drive's folder is made first, since the open below cannot create a file in a folder that
    // is missing.
    EnsureRoot(r->drive);
    if (!FolderTakesNewEntries(r->host)) return false;
  } else {
    return false;
  }
  int flags = m->read && m->write ? O_RDWR : m->write ? O_WRONLY : O_RDONLY;
  if (m->create) flags |= O_CREAT;
  if (m->truncate) flags |= O_TRUNC;
  if (m->append) flags |= O_APPEND;
  int fd = OpenRetry(r->host.c_str(), flags, 0666);
  if (fd < 0) return false;
  // The check is repeated on the descriptor because the name may have come to stand for something
  // else since the stat.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  canRead_ = m->read;
  canWrite_ = m->write;
  append_ = m->append;
  text_ = m->text;
  return true;
}

// Takes over fd, which Close or Abandon later closes. pos_ is 0 after the Close, so writing starts
// at the head of the file.
void File::AttachForWriting(int fd, bool text) {
  Close();
  fd_ = fd;
  canWrite_ = true;
  text_ = text;
}

// A failed flush is not reported here; a caller that must know calls Flush first, as WriteAll
// does.
void File::Close() {
  if (fd_ < 0) return;
  FlushWrites();
  close(fd_);
  Reset();
}

// Replaces the buffer with up to kBufferSize bytes from off on. The end of the file and an error
// both give false and an empty buffer (rLen_ 0).
bool File::FillAt(int64_t off) {
  rbuf_.resize(kBufferSize);
  ssize_t r = PreadFull(fd_, rbuf_.data(), kBufferSize, off);
  if (r <= 0) {
    rLen_ = 0;
    return false;
  }
  rStart_ = off;
  rLen_ = static_cast<size_t>(r);
  return true;
}

int File::ByteAt(int64_t off) {
  if (off < rStart_ || off >= rStart_ + static_cast<int64_t>(rLen_)) {
    if (!FillAt(off)) return -1;
  }
  return rbuf_[static_cast<size_t>(off - rStart_)];
}

size_t File::ReadBinary(uint8_t* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (pos_ >= rStart_ && pos_ < rStart_ + static_cast<int64_t>(rLen_)) {
      size_t at = static_cast<size_t>(pos_ - rStart_);
      // With 4096 bytes buffered from offset 0, pos_ 4000 and n 200, this round copies 96 bytes;
      // the next one refills at 4096 and copies the other 104.
      size_t k = std::min(rLen_ - at, n - done);
      std::memcpy(dst + done, rbuf_.data() + at, k);
      done += k;
      pos_ += static_cast<int64_t>(k);
      continue;
    }
    size_t want = n - done;
    if (want >= kBufferSize) {  // large reads bypass the buffer
      ssize_t r = PreadFull(fd_, dst + done, want, pos_);
      if (r > 0) {
        done += static_cast<size_t>(r);
        pos_ += r;
      }
      // PreadFull has already gone on to the full count, the end or an error, so another round
      // would gain nothing.
      break;
    }
    if (!FillAt(pos_)) break;
  }
  return done;
}

// n counts bytes after translation, so pos_ can advance further than the result says: reading 3
// bytes of "A", CR, LF, "B" returns "A", LF, "B" and moves pos_ by 4.
size_t File::ReadText(uint8_t* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    int c = ByteAt(pos_);
    if (c < 0) break;
    // The look-ahead refills the buffer when the CR is its last byte.
    if (c == '\r' && ByteAt(pos_ + 1) == '\n') {
      dst[done++] = '\n';
      pos_ += 2;
      continue;
    }
    // A CR at the very end also lands here. The failed look-ahead has emptied the buffer, but c
    // still holds the byte.
    dst[done++] = static_cast<uint8_t>(c);
    ++pos_;
  }
  return done;
}

size_t File::Read(void* data, size_t n) {
  if (!IsOpen() || !canRead_ || n == 0) return 0;
  // Reads go straight to the descriptor, so they would miss bytes still waiting in wbuf_.
  if (!FlushWrites()) return 0;
  auto* dst = static_cast<uint8_t*>(data);
  return text_ ? ReadText(dst, n) : ReadBinary(dst, n);
}

// Sets where buffered writes go; in append mode that is the end of the file.
bool File::StartWrite() {
  // While bytes are waiting, wStart_ must stay put: outside append mode pos_ equals wStart_ plus
  // the size of wbuf_.
  if (!wbuf_.empty()) return true;
  if (append_) {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    pos_ = st.st_size;
  }
  wStart_ = pos_;
  return true;
}

bool File::FlushWrites() {
  if (wbuf_.empty()) return true;
  bool ok = WriteFull(fd_, wbuf_.data(), wbuf_.size(), append_ ? -1 : wStart_);
  if (ok && append_) {
    off_t end = lseek(fd_, 0, SEEK_CUR);  // the end after our write
    if (end >= 0) pos_ = end;
  }
  wStart_ += static_cast<int64_t>(wbuf_.size());
  // The bytes are dropped after a failure too, so Close does not try them again.
  wbuf_.clear();
  return ok;
}

size_t File::Write(const void* data, size_t n) {
  if (!IsOpen() || !canWrite_ || n == 0) return 0;
  rLen_ = 0;  // the read buffer may be stale after this
  if (!StartWrite()) return 0;
  const auto* src = static_cast<const uint8_t*>(data);
  // Going past the buffer is allowed only when it is empty; otherwise these bytes would reach the
  // file ahead of earlier ones.
  if (!text_ && wbuf_.empty() && n >= kBufferSize) {
    if (!WriteFull(fd_, src, n, append_ ? -1 : pos_)) return 0;
    if (append_) {
      off_t end = lseek(fd_, 0, SEEK_CUR);
      pos_ = end >= 0 ? end : pos_ + static_cast<int64_t>(n);
    } else {
      pos_ += static_cast<int64_t>(n);
    }
    return n;
  }
  // One LF in text mode pushes two bytes, so 4095 waiting bytes can become 4097 before the flush.
  wbuf_.reserve(kBufferSize + 1);
  size_t stored = 0;  // source bytes that reached the file
  for (size_t i = 0; i < n; ++i) {
    if (text_ && src[i] == '\n') {
      wbuf_.push_back('\r');
      ++pos_;
    }
    wbuf_.push_back(src[i]);
    ++pos_;
    if (wbuf_.size() >= kBufferSize) {
      if (!FlushWrites() || !StartWrite()) return stored;
      stored = i + 1;
    }
  }
  return n;
}

uint64_t File::Remaining() {
  if (!IsOpen()) return 0;
  uint64_t size = Size();
  return static_cast<uint64_t>(pos_) < size ? size - static_cast<uint64_t>(pos_) : 0;
}

// The flush makes SEEK_END count waiting bytes and lets the next write start at the new position.
// A target past the end is accepted; a failure leaves pos_ unchanged.
bool File::Seek(int64_t offset, int whence) {
  if (!IsOpen() || !FlushWrites()) return false;
  int64_t base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = pos_;
      break;
    case SEEK_END: {
      struct stat st;
      if (fstat(fd_, &st) != 0) return false;
      base = st.st_size;
      break;
    }
    default:
      return false;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return false;
  pos_ = target;
  return true;
}

uint64_t File::Size() {
  if (!IsOpen()) return 0;
  FlushWrites();
  struct stat st;
  if (fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool File::Flush() { return IsOpen() && FlushWrites(); }

// ---- Whole files ----

bool ReadAll(const std::string& sjisPath, std::vector<uint8_t>& out) {
  File f;
  if (!f.Open(sjisPath, "rb")) return false;
  out.resize(f.Size());
  size_t n = f.Read(out.data(), out.size());
  out.resize(n);
  // Pick up anything appended since the size was taken.
  uint8_t chunk[File::kBufferSize];
  while (size_t k = f.Read(chunk, sizeof chunk)) out.insert(out.end(), chunk, chunk + k);
  return true;
}

bool WriteAll(const std::string& sjisPath, const void* data, size_t n) {
  File f;
  if (!f.Open(sjisPath, "wb")) return false;
  // With n 0, Write returns 0, which equals n, so an empty file counts as a success.
  bool ok = f.Write(data, n) == n && f.Flush();
  f.Close();
  return ok;
}

// ---- Replacing whole files ----

namespace {

std::atomic<void (*)()> g_replacementHook{nullptr};

bool SyncRetry(int fd) {
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// Makes the folder's entries (a rename into it) reach the disk.
bool SyncFolder(const std::string& dir) {
  const int fd = OpenRetry(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = SyncRetry(fd);
  close(fd);
  return ok;
}

}  // namespace

void SetReplacementHook(void (*hook)()) { g_replacementHook = hook; }

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const std::string& sjisTarget, const char* mode, bool durable) {
  Abandon();
  auto m = ParseMode(mode);
  // Of the modes ParseMode accepts, this leaves "w" with an optional "b" or "t": "w+" reads, and
  // "r" and "a" do not truncate.
  if (!m || m->read || !m->truncate) return false;
  auto r = Resolve(sjisTarget, true);
  if (!r || r->isRoot) return false;
  std::string target = r->host;
  struct stat st;
  const bool exists = StatHost(target, st);
  if (exists) {
    if (!S_ISREG(st.st_mode) || ReadOnlyHost(target, st)) return false;
    // Writing in place would go through a link, so the file it names is the
    // one replaced.
    std::error_code ec;
    target = std::filesystem::canonical(target, ec).string();
    if (ec) return false;
  } else {
    EnsureRoot(r->drive);
  }
  if (!FolderTakesNewEntries(target)) return false;
  const std::filesystem::path host(target);
  // A hidden name beside the target, so the rename stays in one file system.
  std::string stem(1, '.');
  stem += host.filename().string();
  stem += ".new";
  std::string temp;
  const int fd = CreateUniqueIn(host.parent_path().string(), stem, 0666, temp);
  if (fd < 0) return false;
  // The new file keeps the old one's mode bits; failing that, it has the
  // mode any new file gets.
  if (exists) (void)fchmod(fd, st.st_mode & 07777);
  // The members are set only once the new file exists, so a false result leaves nothing for
  // Abandon to remove.
  file_.AttachForWriting(fd, m->text);
  temp_ = std::move(temp);
  target_ = std::move(target);
  durable_ = durable;
  failed_ = false;
  return true;
}

size_t FileReplacement::Write(const void* data, size_t n) {
  const size_t written = file_.Write(data, n);
  // The mark is needed because a failed flush empties the buffer, and a later Flush could then
  // succeed despite the lost bytes.
  if (written != n) failed_ = true;
  return written;
}

// The order is flush, sync, close, rename, folder sync. Everything that can fail on the new file's
// data comes before the rename.
bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  bool ok = !failed_ && file_.Flush();
  if (ok && durable_) ok = SyncRetry(file_.fd_);
  const int fd = file_.fd_;
  file_.Reset();  // everything is flushed: only the descriptor is left
  // close stands first in the condition so that it runs even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  if (ok) {
    if (auto hook = g_replacementHook.load()) hook();
    ok = rename(temp_.c_str(), target_.c_str()) == 0;
  }
  if (!ok) {
    // The file is already reset, so Abandon only unlinks the new file and clears the names.
    Abandon();
    return false;
  }
  // The name is gone after the rename; clearing it keeps a later Abandon from unlinking whatever
  // bears it by then.
  temp_.clear();
  if (durable_) ok = SyncFolder(std::filesystem::path(target_).parent_path().string());
  target_.clear();
  return ok;
}

void FileReplacement::Abandon() {
  if (file_.IsOpen()) {
    // close is called directly because File::Close would first write the waiting bytes.
    close(file_.fd_);  // unflushed bytes are dropped with the file
    file_.Reset();
  }
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
}

bool ReplaceAll(const std::string& sjisPath, const void* data, size_t n, bool durable) {
  // If a step below fails, the destructor abandons the replacement and removes the new file.
  FileReplacement out;
  return out.Begin(sjisPath, "wb", durable) && out.Write(data, n) == n && out.Commit();
}

}  // namespace hestrel::platform::fs
