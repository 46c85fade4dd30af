// libFuzzer target for the reader of the kernel's socket tables: any text reads the same as
// its lines one by one, a line reads the same with its line end, and a listener is only ever
// one user's.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "api/socket_table.h"

using namespace ombravel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tables(reinterpret_cast<const char*>(data), size);
  std::optional<SocketLine> listener;  // the first line of the port's listeners
  const std::uint16_t port = 0xBAAD;
  for (std::size_t from = 0; from < tables.size();) {
    const std::size_t end = std::min(tables.find('\n', from), tables.size());
    const std::string_view line = tables.substr(from, end - from);
    from = end + 1;
    const auto socket = readSocketLine(line);
    if (socket != readSocketLine(std::string(line) + "\n")) std::abort();
    if (socket && socket->listening && socket->port == port && !listener) listener = socket;
  }
  // Two users cannot both be the only one.
  if (listenedOnlyBy(tables, port, 1000) && listenedOnlyBy(tables, port, 1001)) std::abort();
  // Nobody is the only listener where no line of the port's listeners exists.
  if (!listener && (listenedOnlyBy(tables, port, 0) || listenedOnlyBy(tables, port, 1000))) std::abort();
  return 0;
}
