// The script waits of a sound channel (music or voice): the script is held
// through the engine's busy count until the channel's clock passes a time,
// or until the channel has stopped.
#pragma once

#include <cstdint>

namespace hestrel {

class ChannelWait {
 public:
  // Holds the script until the clock passes ms; 0 or less ends the wait at
  // the next update. Whether a wait runs is its own flag, not the time.
  void UntilTime(int32_t ms);
  // Holds the script until an update finds the channel stopped.
  void UntilStopped();
  // Ends the waits whose condition holds, releasing the script for each.
  // playing() is asked only while a wait for the stop runs.
  template <class Playing>
  void Update(Playing&& playing, int64_t clockMs) {
    if (until_stopped_ && !playing()) {
      until_stopped_ = false;
      Release();
    }
    if (until_time_ && (until_ms_ <= 0 || clockMs > until_ms_)) {
      until_time_ = false;
      until_ms_ = 0;
      Release();
    }
  }
  // Ends every wait without releasing the script (a loaded game brings its
  // own busy count).
  void Clear();

 private:
  static void Hold();
  static void Release();

  bool until_stopped_ = false;
  bool until_time_ = false;
  int32_t until_ms_ = 0;
};

}  // namespace hestrel
