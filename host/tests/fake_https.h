#pragma once
// An https client that answers from a table of addresses, from any thread; no network needed.

#include <map>
#include <mutex>
#include <string>

#include "platform/https.h"

namespace ombravel::tests {

class FakeHttps final : public platform::Https {
 public:
  /** The body the address answers with, or the failure it gives. */
  void answer(const std::string& url, Result<std::string> body) {
    std::lock_guard lock(mutex_);
    answers_.insert_or_assign(url, std::move(body));
  }

  Result<std::string> get(const std::string& url, const std::string&, platform::HttpsLimits,
                          const std::atomic<bool>& cancelled) override {
    if (cancelled) return Result<std::string>::failure("Ombravel is quitting");
    std::lock_guard lock(mutex_);
    const auto found = answers_.find(url);
    if (found == answers_.end()) return Result<std::string>::failure("Could not resolve host: " + url);
    return found->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Result<std::string>> answers_;
};

}  // namespace ombravel::tests
