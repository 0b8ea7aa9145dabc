/*
 * Keeps a polled flag for SIGINT and SIGTERM; nested installs share one count, and the handlers
 * that were there before return with the last uninstall.
 */
#include "platform/sdl/quit_signal.h"

#include <csignal>

namespace hestrel::platform::sdl {
namespace {

// A signal handler may write a volatile sig_atomic_t, which is why this is no bool.
volatile std::sig_atomic_t g_quit = 0;
int g_installs = 0;
struct sigaction g_previous_int;
struct sigaction g_previous_term;

void OnQuitSignal(int) { g_quit = 1; }

}  // namespace

void InstallQuitSignals() {
  if (g_installs++ > 0) return;
  g_quit = 0;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_previous_int);
  sigaction(SIGTERM, &action, &g_previous_term);
}

void UninstallQuitSignals() {
  // An unmatched uninstall stops here, before the count could go negative.
  if (g_installs == 0 || --g_installs > 0) return;
  sigaction(SIGINT, &g_previous_int, nullptr);
  sigaction(SIGTERM, &g_previous_term, nullptr);
}

bool QuitSignalPending() { return g_quit != 0; }

bool TakeQuitSignal() {
  if (g_quit == 0) return false;
  g_quit = 0;
  return true;
}

}  // namespace hestrel::platform::sdl
