#pragma once
// Timers that run only when the test moves time on; no event loop needed. Main thread, as
// the real ones.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "platform/timer.h"

namespace ombravel::tests {

class FakeTimer final : public platform::Timer {
 public:
  Handle every(std::chrono::milliseconds interval, std::function<void()> work) override {
    return add(interval, std::move(work), true);
  }
  Handle after(std::chrono::milliseconds delay, std::function<void()> work) override {
    return add(delay, std::move(work), false);
  }

  /** Moves time on, running each timer as often as it falls due, in the order they fall due. */
  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    for (;;) {
      const auto next = std::ranges::min_element(timers_, {}, [](const auto& entry) { return entry.second->due; });
      if (next == timers_.end() || next->second->due > until) break;
      const std::shared_ptr<Entry> entry = next->second;
      now_ = entry->due;
      if (entry->repeat) {
        entry->due += entry->interval;
      } else {
        timers_.erase(next);
      }
      entry->work();
    }
    now_ = until;
  }

  /** How many timers are running. */
  std::size_t running() const { return timers_.size(); }

 private:
  struct Entry {
    std::chrono::milliseconds due, interval;
    std::function<void()> work;
    bool repeat;
  };

  Handle add(std::chrono::milliseconds delay, std::function<void()> work, bool repeat) {
    const int id = nextId_++;
    timers_[id] = std::make_shared<Entry>(Entry{now_ + delay, delay, std::move(work), repeat});
    return Handle([this, id] { timers_.erase(id); });
  }

  std::chrono::milliseconds now_{0};
  int nextId_ = 0;
  std::map<int, std::shared_ptr<Entry>> timers_;
};

}  // namespace ombravel::tests
