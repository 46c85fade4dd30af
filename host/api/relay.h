#pragma once
// Carries an accepted request to the main window as the "api-request" event and waits up to
// 5 seconds for its answer through api_reply; when no page in the window takes the event,
// the request is answered unavailable at once. Safe from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "base/thread_safety.h"
#include "api/http_request.h"
#include "bridge/shell.h"

namespace ombravel::api {

inline constexpr auto kReplyWait = std::chrono::seconds(5);

/** What the client gets when the window cannot answer in time. */
ApiReply unavailableReply();

class ApiRelay {
 public:
  /** The shell must outlive the relay. */
  explicit ApiRelay(Shell& shell) : shell_(shell) {}

  /** Asks the main window and waits for its answer, at most 5 seconds; then, or when the window's page does not take the request, the unavailable reply. */
  ApiReply relay(const ApiRequest& request) EXCLUDES(mutex_);
  /** The window's answer; one for a request nobody waits for (any more) is dropped. */
  void reply(std::uint64_t id, ApiReply answer) EXCLUDES(mutex_);
  /** Ends every wait now, and every later one at once, with the unavailable reply. */
  void close() EXCLUDES(mutex_);

 private:
  /** One waiting connection: each has its own wake-up, so an answer wakes only its own thread. */
  struct Waiting {
    std::optional<ApiReply> reply;
    std::condition_variable_any answered;
  };

  Shell& shell_;
  std::atomic<std::uint64_t> nextId_{1};
  // Also guards each waiting connection's reply.
  Mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Waiting>> pending_ GUARDED_BY(mutex_);
  bool closed_ GUARDED_BY(mutex_) = false;
};

}  // namespace ombravel::api
