#pragma once
// The kernel's tables of TCP sockets (/proc/net/tcp and /proc/net/tcp6), read to learn who
// listens where a connection to 127.0.0.1 arrives, so that the local API's client hands its
// token only to a program of the same user. Pure functions over the tables' text; safe from
// any thread; linear in the input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombravel {

/** Longer than any line the kernel writes (without its line end): such a line is no socket and is not read. */
inline constexpr std::size_t kLongestSocketLine = 512;

struct SocketLine {
  std::array<std::uint8_t, 16> address{};  // in network order; an IPv4 address fills the first 4 bytes
  bool ipv6 = false;
  std::uint16_t port = 0;
  bool listening = false;  // state 0A
  std::uint32_t uid = 0;   // the socket's owner

  bool operator==(const SocketLine&) const = default;
};

/** One socket's line of either table, with or without its line end; none for the heading and anything else. */
std::optional<SocketLine> readSocketLine(std::string_view line);

/**
 * Whether a connection to 127.0.0.1 at the port reaches a listener of the user alone: some
 * socket listens on 127.0.0.1, 0.0.0.0, ::, ::ffff:127.0.0.1 or ::ffff:0.0.0.0 at that port,
 * and every one that does belongs to the uid. `tables` is the text of both tables, one after
 * the other.
 */
bool listenedOnlyBy(std::string_view tables, std::uint16_t port, std::uint32_t uid);

}  // namespace ombravel
