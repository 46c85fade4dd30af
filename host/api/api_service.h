#pragma once
// The local API as a whole: its settings, the listener they ask for, and the relay to the
// main window.
//
// Threads: every call is safe from any thread. configure and renewToken may wait for the
// old listener's thread and belong on a worker, never on the event loop. Locks: the
// settings lock is held only to copy or replace the settings (and across their file write);
// the listener lock for a whole restart, taking the settings lock briefly inside it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/api_config.h"
#include "api/listener.h"
#include "api/relay.h"
#include "base/thread_safety.h"
#include "bridge/commands.h"
#include "bridge/shell.h"

namespace ombravel::api {

class ApiService {
 public:
  /** Reads "api.json" from the data folder; listens only once restartListener is called. */
  ApiService(std::filesystem::path dataDir, Shell& shell);
  /** Stops listening, ends every wait for the window and every connection, and waits for their threads. */
  ~ApiService();
  ApiService(const ApiService&) = delete;
  ApiService& operator=(const ApiService&) = delete;

  /** enabled, port, token, listening and error (null when listening did not fail), in this order. */
  Json info();
  /** Saves the new settings (making a token when enabling without one) and restarts the listener. */
  Result<Json> configure(bool enabled, std::uint16_t port);
  /** Saves a new token and restarts the listener; requests already being read keep the old one. */
  Result<Json> renewToken();
  /** Stops the running listener and starts one when the settings ask for it. */
  void restartListener();

  ApiRelay& relay() { return relay_; }

 private:
  Status saveAndUse(ApiConfig config) REQUIRES(configMutex_);
  std::string token();

  const std::filesystem::path dataDir_;
  // Destroyed in reverse order: the listener first, then the waits for the window are ended,
  // then the connections still being served.
  ApiRelay relay_;
  Connections connections_;
  Mutex listenerMutex_ ACQUIRED_BEFORE(configMutex_, errorMutex_);
  Mutex configMutex_;
  ApiConfig config_ GUARDED_BY(configMutex_);
  std::unique_ptr<ApiListener> listener_ GUARDED_BY(listenerMutex_);
  Mutex errorMutex_;
  std::optional<std::string> listenError_ GUARDED_BY(errorMutex_);
};

}  // namespace ombravel::api
