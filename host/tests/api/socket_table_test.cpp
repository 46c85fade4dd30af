/*
 * Checks how lines of the kernel's socket tables are read and how they decide whether a port is
 * listened on by one user alone. ipv4Line and ipv6Line build table lines from an address, a state
 * and a uid; readSocketLine is tested on single lines and listenedOnlyBy on whole tables made by
 * joining them. The last test leaves made-up text behind: it opens a real listener and asks the
 * running system about it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "api/socket_table.h"
#include "platform/tcp.h"

namespace ombravel {
namespace {

// Lines as the kernel writes them, with the fields after the uid cut short where they do not matter.
constexpr std::string_view kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode";

std::string ipv4Line(std::string_view local, std::string_view state, std::string_view uid) {
  return "   1: " + std::string(local) + " 00000000:0000 " + std::string(state) +
         " 00000000:00000000 00:00000000 00000000  " + std::string(uid) + "        0 41231 1 0000000000000000 100 0 0 10 0";
}

// The 32 digits are four words, each with its bytes reversed but in their usual order, so the
// ending FFFF0000 0100007F means ::ffff:127.0.0.1.
std::string ipv6Line(std::string_view local, std::string_view state, std::string_view uid) {
  return "   0: " + std::string(local) + " 00000000000000000000000000000000:0000 " + std::string(state) +
         " 00000000:00000000 00:00000000 00000000  " + std::string(uid) + "        0 52011 1 0000000000000000 100 0 0 10 0";
}

TEST(SocketTableLine, ReadsTheLocalAddressStateAndOwner) {
  // State 0A is a listener and 01 is not. The last case starts with a good line and is refused for
  // its length alone.
  const struct {
    std::string line;
    std::optional<SocketLine> expected;
  } cases[] = {
      {ipv4Line("0100007F:BAAD", "0A", "1000"), SocketLine{{127, 0, 0, 1}, false, 0xBAAD, true, 1000}},
      {ipv4Line("00000000:0050", "01", "0") + "\n", SocketLine{{}, false, 80, false, 0}},
      {ipv4Line("0101A8C0:baad", "0A", "65534"), SocketLine{{192, 168, 1, 1}, false, 0xBAAD, true, 65534}},
      {ipv6Line("00000000000000000000000001000000:1F90", "0A", "7"),
       SocketLine{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true, 8080, true, 7}},
      {ipv6Line("0000000000000000FFFF00000100007F:1F90", "0A", "7"),
       SocketLine{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}, true, 8080, true, 7}},
      {std::string(kHeading), std::nullopt},
      {"", std::nullopt},
      {ipv4Line("0100007F:BAA", "0A", "1000"), std::nullopt},          // a short port
      {ipv4Line("100007F:BAAD", "0A", "1000"), std::nullopt},          // a short address
      {ipv4Line("0100007G:BAAD", "0A", "1000"), std::nullopt},         // not hexadecimal
      {ipv4Line("0100007F:BAAD", "A", "1000"), std::nullopt},          // a short state
      {ipv4Line("0100007F:BAAD", "0A", "-1"), std::nullopt},           // no uid
      {ipv4Line("0100007F:BAAD", "0A", "99999999999"), std::nullopt},  // beyond any uid
      {"   1: 0100007F:BAAD 00000000:0000 0A", std::nullopt},            // cut short
      {ipv4Line("0100007F:BAAD", "0A", "1000") + std::string(kLongestSocketLine, ' '), std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(readSocketLine(line), expected) << line;
}

TEST(SocketTableListener, BelongsToTheUserOnlyWhenEveryListenerThatTakesLoopbackConnectionsIsTheirs) {
  // Must match the BAAD in the lines below; BAAE is the next port up.
  constexpr std::uint16_t kPort = 0xBAAD;
  const struct {
    const char* name;
    std::string tables;
    bool own;
  } cases[] = {
      {"own on 127.0.0.1", ipv4Line("0100007F:BAAD", "0A", "1000"), true},
      {"own on every address", ipv4Line("00000000:BAAD", "0A", "1000"), true},
      {"own on ::", ipv6Line("00000000000000000000000000000000:BAAD", "0A", "1000"), true},
      {"own on ::ffff:127.0.0.1", ipv6Line("0000000000000000FFFF00000100007F:BAAD", "0A", "1000"), true},
      {"another user's on 127.0.0.1", ipv4Line("0100007F:BAAD", "0A", "65534"), false},
      {"another user's on ::", ipv6Line("00000000000000000000000000000000:BAAD", "0A", "65534"), false},
      {"another user's on ::ffff:0.0.0.0", ipv6Line("0000000000000000FFFF000000000000:BAAD", "0A", "0"), false},
      {"own and another user's", ipv4Line("0100007F:BAAD", "0A", "1000") + "\n" + ipv6Line("00000000000000000000000000000000:BAAD", "0A", "0"), false},
      {"no listener", std::string(kHeading) + "\n", false},
      {"another port", ipv4Line("0100007F:BAAE", "0A", "1000"), false},
      {"a connection, not a listener", ipv4Line("0100007F:BAAD", "01", "1000"), false},
      {"another user's where no loopback connection arrives",
       ipv4Line("0100007F:BAAD", "0A", "1000") + "\n" + ipv4Line("0101A8C0:BAAD", "0A", "0") + "\n" +
           ipv6Line("00000000000000000000000001000000:BAAD", "0A", "0"),
       true},
      {"heading and lines of both tables", std::string(kHeading) + "\n" + ipv4Line("0100007F:BAAD", "0A", "1000") + "\n" +
           std::string(kHeading) + "\n" + ipv6Line("00000000000000000000000001000000:0016", "0A", "0") + "\n", true},
  };
  // The uid is passed in, so the result does not depend on who runs the tests.
  for (const auto& [name, tables, own] : cases) EXPECT_EQ(listenedOnlyBy(tables, kPort, 1000), own) << name;
}

TEST(SocketTableListener, TheSystemTablesShowThisProgramsOwnListener) {
  // A port of our own: the first one no one holds.
  std::uint16_t port = 45000 + static_cast<std::uint16_t>(::getpid() % 5000);
  // Process 12345 starts at 47345, so parallel runs tend to start apart. The loop raises the port
  // before each new try, which leaves port at the number actually held.
  auto held = platform::TcpListener::listenOnLoopback(port, 1);
  while (!held.listener) held = platform::TcpListener::listenOnLoopback(++port, 1);
  const auto own = platform::listenerIsOwn(port);
  ASSERT_TRUE(own.ok()) << own.error();
  EXPECT_TRUE(own.value());
  // Gives up the listener, so the same port must now count as not the user's own.
  held.listener.reset();
  EXPECT_FALSE(platform::listenerIsOwn(port).value()) << "no one listens any more";
}

}  // namespace
}  // namespace ombravel
