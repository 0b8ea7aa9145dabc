#include "platform/sdl/instance_guard.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hestrel::platform::sdl {
namespace {

constexpr size_t kRequestLength = sizeof(kRaiseRequest) - 1;
// How long one connection may take to deliver its request.
constexpr int kReadTimeoutMs = 50;

uint64_t Fnv1a64(const std::string& data) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : data) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The abstract address for a name: sun_path starts with NUL and the name
// follows without a terminator; the length given to bind/connect ends it.
socklen_t MakeAddress(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, name.data(), n);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads what a connection sends, up to one byte more than the request, until
// the peer closes or the time is up; true when it was exactly the request.
bool ReadsRaiseRequest(int fd) {
  char buffer[kRequestLength + 1];
  size_t got = 0;
  const int64_t deadline = NowMs() + kReadTimeoutMs;
  for (;;) {
    const ssize_t n = recv(fd, buffer + got, sizeof buffer - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<size_t>(n);
      if (got > kRequestLength) return false;
      continue;
    }
    if (n == 0) break;  // the peer closed: the request is complete
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return got == kRequestLength && std::memcmp(buffer, kRaiseRequest, kRequestLength) == 0;
}

bool FromOurUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
    return false;
  }
  return cred.uid == getuid();
}

// Connects to the holder of the name and, when it runs as our user, asks it
// to come to the front; true then. False when the holder is another user's
// process or cannot be reached, so that it cannot be told who it is.
bool RaiseOwnHolder(const sockaddr_un& addr, socklen_t addrLen) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A holder that hangs must not hang this start too.
  timeval timeout{0, 500 * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // On the connecting side the peer's credentials are the listener's.
  const bool ours =
      connect(fd, reinterpret_cast<const sockaddr*>(&addr), addrLen) == 0 && FromOurUser(fd);
  if (ours) {
    size_t sent = 0;
    while (sent < kRequestLength) {
      const ssize_t n = send(fd, kRaiseRequest + sent, kRequestLength - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  close(fd);
  return ours;
}

}  // namespace

std::string InstanceSocketName(const std::string& key) {
  const size_t newline = key.find('\n');
  std::string folder = key.substr(0, newline);
  const std::string rest = newline == std::string::npos ? std::string() : key.substr(newline);
  if (char* real = realpath(folder.c_str(), nullptr)) {
    folder = real;
    std::free(real);
  }
  const std::string material = std::to_string(getuid()) + '\n' + folder + rest;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(material)));
  return std::string("hestrel-") + hex;
}

bool SocketInstanceGuard::Acquire(const std::string& key) {
  Release();
  sockaddr_un addr;
  const socklen_t addrLen = MakeAddress(InstanceSocketName(key), addr);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Without sockets there is no guard; the game still runs.
  if (fd < 0) return true;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), addrLen) == 0) {
    if (listen(fd, 8) == 0) {
      fd_ = fd;
      return true;
    }
    close(fd);
    return true;
  }
  const int error = errno;
  close(fd);
  if (error != EADDRINUSE) return true;
  if (RaiseOwnHolder(addr, addrLen)) return false;
  // Anyone may bind an abstract name: another user holding ours must not keep
  // the game from starting.
  std::fputs("hestrel: the single-instance name is held by another user's process (or one "
             "that does not answer); starting without the guard\n",
             stderr);
  return true;
}

void SocketInstanceGuard::Release() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

bool SocketInstanceGuard::TakeRaiseRequest() {
  if (fd_ < 0) return false;
  bool raise = false;
  for (;;) {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // EAGAIN: nothing more waiting
    }
    if (FromOurUser(peer) && ReadsRaiseRequest(peer)) raise = true;
    close(peer);
  }
  return raise;
}

bool SocketInstanceGuard::HasPendingConnection() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace hestrel::platform::sdl
