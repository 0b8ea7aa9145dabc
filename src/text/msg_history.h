// The message history: the tokens of the messages the message window has
// shown, so that the player can go back to earlier messages and see them
// again. Messages are separated by boundary tokens: the end token of a
// display and the commands CLR and N. One history serves the whole game; it
// is not saved.
//
// The live position follows the display (the token handed out last); a
// rewind moves a browse position back by whole messages and the text
// control reloads tokens from the read position. Positions are indexes
// from the oldest token kept.
#pragma once

#include <cstdint>
#include <deque>

#include "text/text_control.h"

namespace hestrel {

class HMsgHistory {
 public:
  static constexpr int32_t kCapacity = 5000;

  HMsgHistory();

  // One end token and nothing else; positions 0, not browsing, area 0.
  void Clear();
  // A text area other than the last one given starts a new history.
  void SetArea(int32_t x, int32_t y, int32_t width, int32_t height);
  // Appends a copy. Above the capacity the oldest tokens go while the live
  // position is above 0, and every position moves down with them.
  void AddToken(const HTextToken& token);
  // The display handed out one more token (browsing: the replay did).
  void Advance();
  // The first position of the message that holds position n, or -1.
  int32_t MessageStart(int32_t n) const;
  // Rewinds by one message. False, with nothing changed, when there is no
  // message start to go to (nothing recorded before it).
  bool Back();
  // Back to the live message.
  void MoveContinualHistory();
  // The token at the read position, which moves on; outside the tokens, an
  // end token in its reset formats, and the position stays.
  HTextToken ReadNext();
  // Whether ReadNext has a recorded token to give.
  bool HasUnread() const { return read_ >= 0 && read_ < Count(); }
  // The replay is over (nothing left to read): the display is live again.
  void EndBrowsing() { browsing_ = false; }
  bool IsBrowsing() const { return browsing_; }

  static bool IsBoundary(const HTextToken& token);

  int32_t Count() const { return static_cast<int32_t>(tokens_.size()); }
  const HTextToken& At(int32_t i) const { return tokens_[static_cast<size_t>(i)]; }
  int32_t LivePosition() const { return live_; }
  int32_t BrowsePosition() const { return browse_; }
  int32_t ReadPosition() const { return read_; }

 private:
  std::deque<HTextToken> tokens_;
  int32_t live_ = 0;
  int32_t browse_ = 0;
  int32_t read_ = 0;
  bool browsing_ = false;
  int32_t area_x_ = 0, area_y_ = 0, area_w_ = 0, area_h_ = 0;
};

}  // namespace hestrel
