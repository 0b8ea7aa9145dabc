/*
 * Starts a wait by raising the script's hold count and setting a flag, which Update later clears
 * as it releases the script.
 */
#include "core/channel_wait.h"

#include "core/game_system.h"

namespace hestrel {

void ChannelWait::Hold() {
  if (g_system) g_system->HoldScript();
}

void ChannelWait::Release() {
  if (g_system) g_system->ReleaseScript();
}

void ChannelWait::UntilTime(int32_t ms) {
  Hold();
  until_time_ = true;
  until_ms_ = ms;
}

void ChannelWait::UntilStopped() {
  Hold();
  until_stopped_ = true;
}

void ChannelWait::Clear() {
  until_stopped_ = false;
  until_time_ = false;
  until_ms_ = 0;
}

}  // namespace hestrel
