/*
 * Read and Write share pos_, so each continues where the last call of either kind stopped.
 */
#include "platform/fs/bytestream.h"

#include <cstring>

namespace hestrel::platform {

size_t MemoryStream::Read(void* data, size_t n) {
  // Seek clamps pos_ to the size, so this subtraction cannot wrap.
  size_t k = bytes_.size() - pos_;
  if (n < k) k = n;
  if (k) std::memcpy(data, bytes_.data() + pos_, k);
  pos_ += k;
  return k;
}

size_t MemoryStream::Write(const void* data, size_t n) {
  if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
  if (n) std::memcpy(bytes_.data() + pos_, data, n);
  pos_ += n;
  return n;
}

}  // namespace hestrel::platform
