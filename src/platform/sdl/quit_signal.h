// SIGINT and SIGTERM end the program through its normal shut-down: the
// handlers only set a flag, and the window turns it into a quit message.
#pragma once

namespace hestrel::platform::sdl {

// Installs the handlers (counted: the last Uninstall puts the previous
// handlers back) and clears the flag on the first install.
void InstallQuitSignals();
void UninstallQuitSignals();

// Whether a signal has arrived, and the same with the flag cleared.
bool QuitSignalPending();
bool TakeQuitSignal();

}  // namespace hestrel::platform::sdl
