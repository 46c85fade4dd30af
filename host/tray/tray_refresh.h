#pragma once
// Keeps the tray icon, title and tooltip in step with the running timer and the nudge.
// refreshTray is safe from any thread; it takes the tray status lock, never the store's.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "platform/tray.h"

namespace ombravel {

/** Milliseconds since the Unix epoch, by the computer's clock. */
double nowMs();

/** Shows the current status; the image is replaced only when the icon's state changes. */
void refreshTray(AppState& state, platform::Tray& tray, double now);

/** Refreshes the tray once a second on its own thread, so the time advances with both windows hidden. */
class TrayTicker {
 public:
  TrayTicker(AppState& state, platform::Tray& tray);
  ~TrayTicker();
  TrayTicker(const TrayTicker&) = delete;
  TrayTicker& operator=(const TrayTicker&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ombravel
