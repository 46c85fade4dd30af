/*
 * Brings the tray in line with the shared status, and does so about once a second from a
 * background thread so that the running time advances. The ticker's thread uses the state and tray
 * by reference until its destructor has joined it, so both must outlive the ticker.
 */
#include "lib/tray_refresh.h"

#include <chrono>

namespace ombravel {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void refreshTray(AppState& state, platform::Tray& tray, double now) {
  const auto [view, imageChanged] = state.trayStatus.with([&](const std::optional<TrayStatus>& status) {
    const bool badge = !status && state.badge.get();
    const TrayView shown = trayView(status, badge, now);
    const bool changed = state.lastTrayIcon.with([&](std::optional<TrayIcon>& last) {
      const bool differs = last != shown.icon;
      last = shown.icon;
      return differs;
    });
    return std::pair{shown, changed};
  });
  // The icon is set only when it differs from the last one shown; title and tooltip are set on
  // each refresh.
  if (imageChanged) tray.setIcon(view.icon);
  tray.setTitle(view.title);
  tray.setTooltip(view.tooltip);
}

TrayTicker::TrayTicker(AppState& state, platform::Tray& tray)
    : thread_([this, &state, &tray] {
        std::unique_lock lock(mutex_);
        // wait_for returns the predicate's value: false after a second without a stop, which
        // refreshes, and true once stopping_ is set, which ends the loop.
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
          // Refreshing without the mutex lets the destructor set stopping_ meanwhile.
          lock.unlock();
          refreshTray(state, tray, nowMs());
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
