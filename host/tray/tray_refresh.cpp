#include "tray/tray_refresh.h"

#include <chrono>

namespace ombravel {

double nowMs() { return platform::Clock::system().nowMs(); }

void refreshTray(AppState& state, platform::Tray& tray, double now) {
  // Handing the view over inside the lock keeps a tick's older view from arriving after a
  // save's newer one; the tray only queues it.
  state.trayStatus.with([&](const std::optional<TrayStatus>& status) {
    const bool badge = !status && state.badge.get();
    const TrayView view = trayView(status, badge, now);
    const bool imageChanged = state.lastTrayIcon.with([&](std::optional<TrayIcon>& last) {
      const bool differs = last != view.icon;
      last = view.icon;
      return differs;
    });
    tray.show(view, imageChanged);
  });
}

TrayTicker::TrayTicker(AppState& state, platform::Tray& tray)
    : thread_([this, &state, &tray] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
          lock.unlock();
          refreshTray(state, tray, state.clock.nowMs());
          lock.lock();
        }
      }) {}

TrayTicker::~TrayTicker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace ombravel
