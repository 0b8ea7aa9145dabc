// A byte stream that binary records are read from and written to: an open
// file (fs::File) or a buffer in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hestrel::platform {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to n bytes; returns how many were read (fewer only at the end or
  // on an error).
  virtual size_t Read(void* data, size_t n) = 0;
  // Writes n bytes; returns how many were written.
  virtual size_t Write(const void* data, size_t n) = 0;
  // Bytes from the position to the end (0 when unknown or at the end).
  virtual uint64_t Remaining() = 0;
};

// A stream over a growable buffer. Writes overwrite at the position and extend
// the buffer; reads never go past its end.
class MemoryStream : public ByteStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryStream(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {}

  size_t Read(void* data, size_t n) override;
  size_t Write(const void* data, size_t n) override;
  uint64_t Remaining() override { return bytes_.size() - pos_; }

  size_t Position() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos < bytes_.size() ? pos : bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace hestrel::platform
