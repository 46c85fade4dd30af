/*
 * Turns the window's asynchronous answer into a blocking call: relay files an entry under a fresh
 * id, sends the event and sleeps until reply fills that entry, close is called or the time runs
 * out. The pending map links the two sides and is guarded, like the replies in it, by one mutex.
 */
#include "api/relay.h"

#include <algorithm>
#include <chrono>

#include "bridge/commands.h"

namespace ombravel::api {

ApiReply unavailableReply() {
  return errorReply(503, "unavailable", "Ombravel can't answer right now. Try again in a moment.");
}

ApiReply ApiRelay::relay(const ApiRequest& request) {
  const std::uint64_t id = nextId_.fetch_add(1);
  const auto waiting = std::make_shared<Waiting>();
  {
    MutexLock lock(mutex_);
    if (closed_) return unavailableReply();
    // Filed before the event goes out, so that even an immediate answer finds its entry.
    pending_[id] = waiting;
  }
  const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  Json payload = Json::object();
  payload["id"] = id;
  // Milliseconds since the epoch, 5000 ahead to match kReplyWait.
  payload["deadline"] = std::max(now, 0.0) + 5000;
  payload["method"] = request.method;
  payload["path"] = request.path;
  payload["body"] = request.body;
  // The mutex is not held here, because the callback may take it through reply.
  shell_.deliver("api-request", payload, "main", [this, id](bool received) {
    // No page listens yet (or any more): waiting could only keep the client 5 seconds longer.
    if (!received) reply(id, unavailableReply());
  });

  MutexLock lock(mutex_);
  // The condition is tested before sleeping too, so an answer that came during delivery is not
  // missed.
  waiting->answered.wait_for(mutex_, kReplyWait, [&]() REQUIRES(mutex_) { return closed_ || waiting->reply.has_value(); });
  pending_.erase(id);
  return waiting->reply ? std::move(*waiting->reply) : unavailableReply();
}

void ApiRelay::reply(std::uint64_t id, ApiReply answer) {
  {
    MutexLock lock(mutex_);
    const auto found = pending_.find(id);
    // The first answer wins; a second one for the same id changes nothing.
    if (found == pending_.end() || found->second->reply) return;
    found->second->reply = std::move(answer);
    found->second->answered.notify_one();
  }
}

void ApiRelay::close() {
  {
    MutexLock lock(mutex_);
    closed_ = true;
    for (const auto& [id, waiting] : pending_) waiting->answered.notify_one();
  }
}

}  // namespace ombravel::api
