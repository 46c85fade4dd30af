#include "api/relay.h"

#include <algorithm>
#include <chrono>

#include "lib/commands.h"

namespace ombravel::api {

ApiReply unavailableReply() {
  return errorReply(503, "unavailable", "Ombravel can't answer right now. Try again in a moment.");
}

ApiReply ApiRelay::relay(const ApiRequest& request) {
  const std::uint64_t id = nextId_.fetch_add(1);
  {
    std::lock_guard lock(mutex_);
    if (closed_) return unavailableReply();
    pending_[id] = std::nullopt;
  }
  const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  Json payload = Json::object();
  payload["id"] = id;
  payload["deadline"] = std::max(now, 0.0) + 5000;
  payload["method"] = request.method;
  payload["path"] = request.path;
  payload["body"] = request.body;
  shell_.emit("api-request", payload, "main");

  std::unique_lock lock(mutex_);
  answered_.wait_for(lock, kReplyWait, [&] { return closed_ || pending_[id].has_value(); });
  std::optional<ApiReply> answer = std::move(pending_[id]);
  pending_.erase(id);
  return answer ? std::move(*answer) : unavailableReply();
}

void ApiRelay::reply(std::uint64_t id, ApiReply answer) {
  {
    std::lock_guard lock(mutex_);
    const auto waiting = pending_.find(id);
    if (waiting == pending_.end() || waiting->second) return;
    waiting->second = std::move(answer);
  }
  answered_.notify_all();
}

void ApiRelay::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  answered_.notify_all();
}

}  // namespace ombravel::api
