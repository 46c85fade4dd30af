#pragma once
// Reading an https address, for the release feed.
//
// Threads: get is safe from any thread and waits for the network, so it belongs on a worker.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "base/result.h"

namespace ombravel::platform {

struct HttpsLimits {
  std::size_t bytes;  // a larger body fails
  long seconds;       // for the whole transfer
};

class Https {
 public:
  virtual ~Https() = default;

  /** libcurl's client, https only, redirects included. */
  static std::unique_ptr<Https> create();

  /**
   * The body of the address within the limits; the failure says in words what went wrong (the
   * library's message, or the status). `caFile`, unless empty, names the authorities to trust
   * instead of the system's. Setting `cancelled` ends the transfer within a second, also while
   * a server keeps silent, and fails it with "Ombravel is quitting".
   */
  virtual Result<std::string> get(const std::string& url, const std::string& caFile, HttpsLimits limits,
                                  const std::atomic<bool>& cancelled) = 0;
};

}  // namespace ombravel::platform
