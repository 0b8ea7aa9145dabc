// The standard MIDI file parser on arbitrary files, then its timeline played
// silently: events in time order within the length, system-exclusive data
// inside its store, and a source that reads and seeks without overrunning.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hestrel::platform;
  auto seq = std::make_shared<SmfSequence>();
  if (!seq->Parse(data, size)) return 0;
  uint64_t last = 0;
  for (const MidiEvent& e : seq->Events()) {
    if (e.us < last || e.us > seq->LengthUs()) std::abort();
    if (uint64_t(e.sysexOffset) + e.sysexSize > seq->SysexData().size()) std::abort();
    last = e.us;
  }
  std::unique_ptr<IPcmReader> src = MakeMidiSource(seq, nullptr);
  std::vector<float> buf(2 * 4096);
  size_t total = 0;
  for (uint64_t at : {uint64_t(0), src->Frames() / 2, src->Frames()}) {
    if (!src->Seek(at)) std::abort();
    for (int k = 0; k < 4; ++k) {
      const size_t n = src->Read(buf.data(), 4096);
      if (n > 4096) std::abort();
      total += n;
    }
  }
  (void)total;
  return 0;
}
