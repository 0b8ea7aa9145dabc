// LzssDecode on arbitrary packed data and output sizes: it must stay inside
// both buffers and unpack exactly as the step-by-step ring unpacker does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "datafile/archive.h"
#include "datafile/pack_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outSize = size_t{data[0]} | size_t{data[1]} << 8;
  const size_t packedSize = size - 2;
  auto packed = std::make_unique<uint8_t[]>(packedSize);
  if (packedSize) std::memcpy(packed.get(), data + 2, packedSize);
  auto out = std::make_unique<uint8_t[]>(outSize);
  const int result = hestrel::LzssDecode(packed.get(), packedSize, out.get(), outSize);

  std::string want;
  const int wantResult = hestrel::test_tools::LzssUnpackWithRing(
      std::string_view(reinterpret_cast<const char*>(data + 2), packedSize), outSize, want);
  if (result != wantResult) std::abort();
  if (result == 0 && std::memcmp(out.get(), want.data(), outSize) != 0) std::abort();
  return 0;
}
