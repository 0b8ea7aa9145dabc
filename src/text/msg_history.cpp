/*
 * Records tokens in one deque and moves three indexes over it: live_ for the display, browse_ for
 * the replay and read_ for the next token to reload. Back sets them to message starts found by
 * MessageStart, and Advance ends the browsing once browse_ passes live_. Trimming in AddToken
 * shifts the indexes, so a position kept outside can go stale.
 */
#include "text/msg_history.h"

#include <algorithm>

#include "platform/app/errlog.h"

namespace hestrel {

HMsgHistory::HMsgHistory() { Clear(); }

bool HMsgHistory::IsBoundary(const HTextToken& t) {
  return t.kind == HTextToken::kEnd ||
         (t.kind == HTextToken::kCommand && (t.tag_id == kTagClr || t.tag_id == kTagN));
}

void HMsgHistory::Clear() {
  tokens_.clear();
  // This end token is the boundary MessageStart needs in front of the first message, which
  // therefore starts at 1.
  tokens_.push_back(EndToken());
  live_ = browse_ = read_ = 0;
  browsing_ = false;
  area_x_ = area_y_ = area_w_ = area_h_ = 0;
}

void HMsgHistory::SetArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x == area_x_ && y == area_y_ && width == area_w_ && height == area_h_) return;
  // Clear zeroes the stored area too, so the new one must be set after it.
  Clear();
  area_x_ = x;
  area_y_ = y;
  area_w_ = width;
  area_h_ = height;
}

void HMsgHistory::AddToken(const HTextToken& token) {
  tokens_.push_back(token);
  while (Count() > kCapacity && live_ > 0) {
    tokens_.pop_front();
    --live_;
    // A replay may run while the display records: its positions stay on
    // the tokens they stood on.
    browse_ = std::max(browse_ - 1, 0);
    read_ = std::max(read_ - 1, 0);
  }
}

void HMsgHistory::Advance() {
  if (browsing_) {
    if (browse_ >= 0 && browse_ < Count() - 1) ++browse_;
    if (live_ < browse_) browsing_ = false;
  } else if (live_ >= 0 && live_ < Count() - 1) {
    ++live_;
  }
}

int32_t HMsgHistory::MessageStart(int32_t n) const {
  if (n <= 0) return -1;
  n = std::min(n, Count() - 1);
  // With N at 7 and a block end at 8, starting from 8 would give the block end as a message of its
  // own.
  if (At(n).kind == HTextToken::kBlockEnd) --n;
  while (n >= 0 && IsBoundary(At(n))) --n;
  if (n < 0) return -1;
  while (n >= 0 && !IsBoundary(At(n))) --n;
  return n < 0 ? -1 : n + 1;
}

bool HMsgHistory::Back() {
  if (!browsing_) {
    const int32_t start = MessageStart(live_ - 1);
    if (start < 0) return false;
    live_ = start;
    // With boundaries at 0, 2 and 5 and live_ at 5, live_ goes to 3 and browsing starts at 1.
    const int32_t before = MessageStart(live_ - 2);
    if (before >= 0) {
      browse_ = read_ = before;
      browsing_ = true;
    } else {
      browse_ = read_ = live_;
    }
    return true;
  }
  const int32_t start = MessageStart(browse_ - 2);
  if (start < 0) return false;
  const int32_t before = MessageStart(start - 2);
  browse_ = read_ = before >= 0 ? before : start;
  return true;
}

void HMsgHistory::MoveContinualHistory() {
  if (live_ <= 0) {
    platform::ErrorLog::Out("HMsgHistory::MoveContinualHistory");
    return;
  }
  browse_ = read_ = live_;
  browsing_ = false;
}

HTextToken HMsgHistory::ReadNext() {
  if (!HasUnread()) return EndToken();
  return tokens_[static_cast<size_t>(read_++)];
}

}  // namespace hestrel
