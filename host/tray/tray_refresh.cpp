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

TrayTicker::TrayTicker(AppState& state, platform::Tray& tray, platform::Timer& timer)
    : tick_(timer.every(std::chrono::seconds(1), [&state, &tray] { refreshTray(state, tray, state.clock.nowMs()); })) {}

}  // namespace ombravel
