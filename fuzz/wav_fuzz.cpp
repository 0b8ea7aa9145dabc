// The WAV decoder on arbitrary files: it must give a reader or none, and
// reading, seeking and reading again must stay inside the file image.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hestrel::platform;
  auto image = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  std::unique_ptr<IPcmReader> r = OpenWavReader(image);
  if (!r) return 0;
  if (r->Channels() < 1 || r->Channels() > 2 || r->Rate() <= 0) std::abort();
  PcmBuffer pcm;
  DecodeAll(*r, pcm);
  if (pcm.Frames() > r->Frames()) std::abort();
  for (float v : pcm.samples) {
    if (!(v >= -1.0f && v <= 1.0f)) std::abort();
  }
  std::vector<float> buf(2 * 300);
  for (uint64_t at : {r->Frames() / 3, r->Frames(), uint64_t(1), uint64_t(0)}) {
    if (r->Seek(at) && r->Read(buf.data(), 300) > 300) std::abort();
  }
  return 0;
}
