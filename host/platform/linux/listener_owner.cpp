#include <unistd.h>

#include "api/socket_table.h"
#include "platform/files.h"
#include "platform/tcp.h"

namespace ombravel::platform {

Result<bool> listenerIsOwn(std::uint16_t port) {
  const auto ipv4 = readFile("/proc/net/tcp");
  if (!ipv4.ok()) return Result<bool>::failure(ipv4.error());
  std::string tables(ipv4.value().begin(), ipv4.value().end());
  // A system without IPv6 has no such table, and then no IPv6 listener either.
  if (const auto ipv6 = readFile("/proc/net/tcp6"); ipv6.ok()) tables.append(ipv6.value().begin(), ipv6.value().end());
  return listenedOnlyBy(tables, port, ::getuid());
}

}  // namespace ombravel::platform
