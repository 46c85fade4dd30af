#pragma once
// A tray that remembers what it was asked to show, from any thread; no desktop needed.

#include <mutex>
#include <vector>

#include "platform/tray.h"

namespace ombravel::tests {

class FakeTray final : public platform::Tray {
 public:
  void show(const TrayView& view, bool imageChanged) override {
    std::lock_guard lock(mutex_);
    shows_.push_back({view, imageChanged});
  }
  bool shown() const override { return true; }

  struct Shown {
    TrayView view;
    bool imageChanged;
  };
  std::vector<Shown> shows() {
    std::lock_guard lock(mutex_);
    return shows_;
  }

 private:
  std::mutex mutex_;
  std::vector<Shown> shows_;
};

}  // namespace ombravel::tests
