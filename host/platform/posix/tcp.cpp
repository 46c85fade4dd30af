/*
 * Listening and connecting each create a socket descriptor and hand it to an object that owns it
 * and closes it in its destructor; on a failure before that, the function closes it itself.
 * Accepted and outgoing connections end up as the same class, so both sides read and write alike.
 * Time limits on reads and writes are socket options set again at each call, which work only on a
 * blocking socket. System errors leave as text, made from errno before another call can change it.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ombravel::platform {

namespace {

std::string describe(int error) { return std::system_category().message(error); }

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Splits the limit into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. Zero
// and negative limits become 1 ms.
timeval asTimeval(Milliseconds limit) {
  const auto ms = std::max<long long>(limit.count(), 1);  // zero would mean "no limit"
  return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
}

class PosixConnection final : public TcpConnection {
 public:
  explicit PosixConnection(int fd) : fd_(fd) {}
  ~PosixConnection() override { ::close(fd_); }

  Result<std::string> receive(std::size_t most, Milliseconds limit) override {
    const timeval time = asTimeval(limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
    std::string bytes(most, '\0');
    for (;;) {
      const ssize_t got = ::recv(fd_, bytes.data(), most, 0);
      // A signal restarts the wait with the full limit. A time-out arrives as an ordinary error
      // and ends in the failure below.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Result<std::string>::failure(describe(errno));
      // Cuts the buffer to what arrived. Zero bytes gives the empty text that means the peer
      // closed, so `most` must be above zero for that to hold.
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
  }

  Status sendAll(std::string_view bytes, Milliseconds limit) override {
    const timeval time = asTimeval(limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
    while (!bytes.empty()) {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which ends the program by default.
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) return Status::failure(describe(errno));
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return success();
  }

  // The descriptor stays open until the destructor, so a thread still blocked on it cannot find
  // its number reused for another file.
  void shutDown() override { ::shutdown(fd_, SHUT_RDWR); }

 private:
  const int fd_;
};

class PosixListener final : public TcpListener {
 public:
  explicit PosixListener(int fd) : fd_(fd) {}
  ~PosixListener() override { ::close(fd_); }

  Result<std::unique_ptr<TcpConnection>> accept() override {
    using Accepted = Result<std::unique_ptr<TcpConnection>>;
    for (;;) {
      const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0) return Accepted::failure(describe(errno));
      return Accepted(std::make_unique<PosixConnection>(fd));
    }
  }

  // Shutting a listening socket down wakes a thread blocked in accept on Linux.
  void shutDown() override { ::shutdown(fd_, SHUT_RDWR); }

 private:
  const int fd_;
};

}  // namespace

Listening TcpListener::listenOnLoopback(std::uint16_t port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {nullptr, false, describe(errno)};
  // Connections this side closed linger in TIME_WAIT; without this a restart on the same
  // port would fail for a minute. Linux still refuses a second listener on the port.
  const int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const sockaddr_in address = loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return {nullptr, error == EADDRINUSE, describe(error)};
  }
  return {std::make_unique<PosixListener>(fd), false, ""};
}

Result<std::unique_ptr<TcpConnection>> connectToLoopback(std::uint16_t port, Milliseconds limit) {
  using Connected = Result<std::unique_ptr<TcpConnection>>;
  // Non-blocking only while connecting, so that poll can apply the limit; blocking mode is
  // restored before the connection is handed over.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Connected::failure(describe(errno));
  const sockaddr_in address = loopback(port);
  int error = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    // The socket turns writable when the attempt ends, whether it worked or not. SO_ERROR then
    // tells which, leaving 0 in `error` on success.
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
    socklen_t size = sizeof error;
    if (ready <= 0) {
      error = ready == 0 ? ETIMEDOUT : errno;
    } else {
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    }
  }
  if (error != 0) {
    ::close(fd);
    return Connected::failure(describe(error));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return Connected(std::make_unique<PosixConnection>(fd));
}

}  // namespace ombravel::platform
