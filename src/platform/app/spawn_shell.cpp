#include "platform/app/spawn_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace hestrel::platform {

namespace {

// Spawn settings that free the opener from the game's own: no blocked or
// ignored signals carried over, and a process group of its own, so a Ctrl-C
// meant for the game does not also close what was opened.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_init(&attr_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                         POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

SpawnShell::SpawnShell(std::string program) : program_(std::move(program)) {}

bool SpawnShell::Open(const std::string& hostTarget) {
  SpawnSettings settings;
  // argv is not modified by posix_spawnp; the casts only meet its signature.
  char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(hostTarget.c_str()),
                  nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program_.c_str(), settings.actions(), settings.attr(), argv, environ) !=
      0) {
    return false;
  }
  // The opener may run for as long as the program it started; a thread of
  // its own waits for exactly this child, so the game never blocks and no
  // zombie is left behind (nor is any other child's status taken).
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace hestrel::platform
