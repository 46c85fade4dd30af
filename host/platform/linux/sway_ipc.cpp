/*
 * Asks sway one question over the Unix socket named by SWAYSOCK and returns the answer's payload
 * as a string, or nothing when a step fails. swayWindowTree opens the socket, limits its waits and
 * closes it again; request does the framing in between, with sendAll and receiveAll turning the
 * stream's partial transfers into whole ones. No state is kept between calls.
 */
#include "platform/linux/sway_ipc.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ombravel::platform {

namespace {

// The i3 framing sway speaks: a magic word, then the payload's length and the message type
// as 32-bit numbers in the machine's byte order.
constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kGetTree = 4;
// Comes to 6 + 2 * 4 = 14 bytes: the length sits at offset 6 and the type at 10, neither aligned
// by the char buffer, hence the memcpy calls in request.
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
/** A tree of thousands of windows stays far below this; anything longer is not sway. */
constexpr std::uint32_t kLongestAnswer = 16 * 1024 * 1024;

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, writing to a socket the peer has closed raises SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receiveAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t received = recv(fd, data, size, 0);
    if (received <= 0) return false;
    data += received;
    size -= static_cast<std::size_t>(received);
  }
  return true;
}

std::optional<std::string> request(int fd, std::uint32_t type) {
  char header[kHeaderSize];
  const std::uint32_t length = 0;
  std::memcpy(header, kMagic.data(), kMagic.size());
  std::memcpy(header + kMagic.size(), &length, sizeof length);
  std::memcpy(header + kMagic.size() + sizeof length, &type, sizeof type);
  if (!sendAll(fd, header, sizeof header) || !receiveAll(fd, header, sizeof header)) return std::nullopt;
  std::uint32_t answerLength = 0, answerType = 0;
  std::memcpy(&answerLength, header + kMagic.size(), sizeof answerLength);
  std::memcpy(&answerType, header + kMagic.size() + sizeof answerLength, sizeof answerType);
  // Checked before the string is allocated, as a 32-bit length could otherwise ask for almost 4
  // GiB.
  if (std::string_view(header, kMagic.size()) != kMagic || answerType != type || answerLength > kLongestAnswer) {
    return std::nullopt;
  }
  std::string answer(answerLength, '\0');
  if (!receiveAll(fd, answer.data(), answer.size())) return std::nullopt;
  return answer;
}

}  // namespace

std::optional<std::string> swayWindowTree() {
  const char* path = std::getenv("SWAYSOCK");
  sockaddr_un address{};
  // The >= keeps room for the zero strcpy adds: of Linux's 108 bytes, a path may fill 107.
  if (!path || std::strlen(path) >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  const timeval wait{.tv_sec = 0, .tv_usec = 500'000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  std::optional<std::string> tree;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) tree = request(fd, kGetTree);
  close(fd);
  return tree;
}

}  // namespace ombravel::platform
