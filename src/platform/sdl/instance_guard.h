// One running copy per game, through an abstract Unix-domain socket: binding
// its name is the lock (the kernel frees it when the process ends, however it
// ends), and a later start that finds the name taken connects and asks the
// holder to come to the front. Only a holder of the same user id counts: a
// name taken by another user's process lets the start go on without a guard.
#pragma once

#include <string>

#include "platform/facilities.h"

namespace hestrel::platform::sdl {

// The socket name for a key: "hestrel-" and a hex hash of the user id and the
// key. The key's first line is a host folder, replaced by its real path when
// it resolves, so two spellings of one folder give one name; the rest is the
// program's name.
std::string InstanceSocketName(const std::string& key);

// The request a second start sends.
inline constexpr char kRaiseRequest[] = "raise\n";

class SocketInstanceGuard : public IInstanceGuard {
 public:
  SocketInstanceGuard() = default;
  ~SocketInstanceGuard() override { Release(); }
  SocketInstanceGuard(const SocketInstanceGuard&) = delete;
  SocketInstanceGuard& operator=(const SocketInstanceGuard&) = delete;

  bool Acquire(const std::string& key) override;
  void Release() override;
  // Accepts every waiting connection; true when one of them, from a process
  // of the same user, sent exactly the raise request.
  bool TakeRaiseRequest() override;
  // True when a connection is waiting to be accepted (never blocks).
  bool HasPendingConnection() const;

 private:
  int fd_ = -1;
};

}  // namespace hestrel::platform::sdl
