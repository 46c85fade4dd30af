#include "api/socket_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

namespace ombravel {

namespace {

constexpr std::size_t kFieldsNeeded = 8;  // slot, local, remote, state, queues, timer, retransmits, uid
constexpr std::string_view kListening = "0A";

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> found;
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // Stops after the eighth field, so whatever follows the uid is neither split nor checked.
  for (std::size_t at = 0; at < line.size() && found.size() < kFieldsNeeded;) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (at > start) found.push_back(line.substr(start, at - start));
  }
  return found;
}

/** Exactly `digits` hexadecimal digits (either case), or none. */
std::optional<std::uint32_t> hex(std::string_view text, std::size_t digits) {
  std::uint32_t value = 0;
  // Checked up front because from_chars would accept "1F" from "1Fxy" and stop there. With at most
  // 8 digits, as the callers ask, the value always fits 32 bits.
  if (text.size() != digits || !std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

/**
 * "0100007F:1F90" or 32 digits then the port. The kernel prints each 32-bit word of the
 * address as the number it is in memory, so copying the number back gives the bytes.
 */
bool readLocalAddress(std::string_view text, SocketLine& socket) {
  const std::size_t colon = text.find(':');
  // The colon's position tells the family: 8 digits make one word for IPv4, 32 make four for IPv6.
  if (colon == std::string_view::npos || (colon != 8 && colon != 32)) return false;
  const auto port = hex(text.substr(colon + 1), 4);
  if (!port) return false;
  socket.ipv6 = colon == 32;
  for (std::size_t word = 0; word < colon / 8; ++word) {
    const auto value = hex(text.substr(word * 8, 8), 8);
    if (!value) return false;
    std::memcpy(socket.address.data() + word * 4, &*value, 4);
  }
  socket.port = static_cast<std::uint16_t>(*port);
  return true;
}

// Accepts a row number such as "12:". The heading starts with "sl", which has no colon, and is
// turned away here.
bool isSlot(std::string_view text) {
  return text.size() > 1 && text.back() == ':' &&
         std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint32_t> decimal(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole field, so "1000x", an empty text and a value beyond 32 bits all
  // give none.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/** Where a connection to 127.0.0.1 arrives: that address, or one that takes every address. */
bool takesLoopbackConnections(const SocketLine& socket) {
  using Address = std::array<std::uint8_t, 16>;
  static constexpr Address kLoopback{127, 0, 0, 1}, kAny{};
  static constexpr Address kMappedLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
  static constexpr Address kMappedAny{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};
  if (!socket.ipv6) return socket.address == kLoopback || socket.address == kAny;
  return socket.address == kAny || socket.address == kMappedLoopback || socket.address == kMappedAny;
}

}  // namespace

std::optional<SocketLine> readSocketLine(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.size() > kLongestSocketLine) return std::nullopt;
  const auto found = fields(line);
  if (found.size() < kFieldsNeeded || !isSlot(found[0])) return std::nullopt;
  SocketLine socket;
  const auto state = hex(found[3], 2);
  const auto uid = decimal(found[7]);
  if (!readLocalAddress(found[1], socket) || !state || !uid) return std::nullopt;
  socket.listening = found[3] == kListening;
  socket.uid = *uid;
  return socket;
}

bool listenedOnlyBy(std::string_view tables, std::uint16_t port, std::uint32_t uid) {
  bool listened = false;
  for (std::size_t from = 0; from < tables.size();) {
    // Without a further newline find gives npos, which min turns into the end of the text, so a
    // last line lacking its line end is still read.
    const std::size_t end = std::min(tables.find('\n', from), tables.size());
    const auto socket = readSocketLine(tables.substr(from, end - from));
    from = end + 1;
    if (!socket || !socket->listening || socket->port != port || !takesLoopbackConnections(*socket)) continue;
    if (socket->uid != uid) return false;
    listened = true;
  }
  // False when no listener matched at all: an unused port does not count as the user's own.
  return listened;
}

}  // namespace ombravel
