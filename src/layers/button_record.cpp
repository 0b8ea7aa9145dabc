// Button records and settings: resetting, hit-mask lookups, and finding and
// clearing records in a list.
#include "layers/button_record.h"

namespace hestrel {

// The bounds are tested against the kept part, so with left 5 and width 10 an x of 4 or 15 misses,
// while 14 reads column 9 of its row.
bool HHitMask::Hits(int64_t x, int64_t y) const {
  const int64_t mx = x - left, my = y - top;
  if (mx < 0 || my < 0 || mx >= width || my >= height) return false;
  return bytes[static_cast<size_t>(my * width + mx)] != 0;
}

// The constructor relies on this to fill the three arrays, which have no initialisers of their
// own. A field added to the record needs its starting value here too.
void HButtonRecord::Reset() {
  kind = kPush;
  group = 0;
  x = y = 0;
  animations.fill(-1);
  sounds.fill(-1);
  cursor_dx = cursor_dy = 0;
  navigation.fill(-1);
  enabled = visible = decidable = report = true;
  on = hover = pressed = false;
  hit_width = hit_height = 0;
  hit_mask.reset();
  hit_kind = kHitBox;
  hit_slot = -1;
  frame_mode = kFrameNone;
}

int32_t FindButtonRecord(const std::vector<HButtonRecord>& records, int32_t number) {
  if (number < 0) return -2;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].number == number) return static_cast<int32_t>(i);
  }
  return -1;
}

void ClearButtonRecords(std::vector<HButtonRecord>& records) {
  for (HButtonRecord& r : records) r.Reset();
  records.clear();
}

}  // namespace hestrel
