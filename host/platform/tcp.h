#pragma once
// TCP on the loopback interface (127.0.0.1) with blocking sockets and time limits, for the
// local API's listener and its command-line client. A socket is used by one thread at a
// time, except shutDown, which any thread may call to wake a blocked receive or accept.
// listenerIsOwn is safe from any thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombravel::platform {

using Milliseconds = std::chrono::milliseconds;

/** One connection; closed when destroyed. */
class TcpConnection {
 public:
  virtual ~TcpConnection() = default;

  /** Up to `most` bytes, waiting at most `limit`; an empty text when the peer closed. Fails on errors and time-outs. */
  virtual Result<std::string> receive(std::size_t most, Milliseconds limit) = 0;
  /** Sends every byte (partial and interrupted sends are continued), each send waiting at most `limit`. */
  virtual Status sendAll(std::string_view bytes, Milliseconds limit) = 0;
  /** Ends the connection in both directions; a blocked receive returns. Safe from any thread. */
  virtual void shutDown() = 0;
};

struct Listening;

/** A socket listening on 127.0.0.1; closed when destroyed. */
class TcpListener {
 public:
  virtual ~TcpListener() = default;

  /** Listens on 127.0.0.1 at the port with the given backlog. */
  static Listening listenOnLoopback(std::uint16_t port, int backlog);

  /** Waits for the next connection. */
  virtual Result<std::unique_ptr<TcpConnection>> accept() = 0;
  /** Makes a blocked accept return (with a failure) and every later one fail. Safe from any thread. */
  virtual void shutDown() = 0;
};

struct Listening {
  std::unique_ptr<TcpListener> listener;  // null when listening failed
  bool addressInUse = false;              // the failure was a port some program holds
  std::string error;                      // the system's description of the failure
};

/** Connects to 127.0.0.1 at the port, waiting at most `limit`. */
Result<std::unique_ptr<TcpConnection>> connectToLoopback(std::uint16_t port, Milliseconds limit);

/**
 * Whether what listens where a connection to 127.0.0.1 at the port arrives belongs to this
 * user alone, as the system's socket tables tell; fails when they can't be read.
 */
Result<bool> listenerIsOwn(std::uint16_t port);

}  // namespace ombravel::platform
