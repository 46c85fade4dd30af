#pragma once
// Keeps the tray icon, title and tooltip in step with the running timer and the nudge.
// refreshTray is safe from any thread; it takes the tray status lock, never the store's.
// TrayTicker belongs to the main thread, where it refreshes.

#include "app/app_state.h"
#include "platform/timer.h"
#include "platform/tray.h"

namespace ombravel {

/** Milliseconds since the Unix epoch, by the computer's clock. */
double nowMs();

/** Shows the current status; the image is replaced only when the icon's state changes. */
void refreshTray(AppState& state, platform::Tray& tray, double now);

/** Refreshes the tray once a second while it lives, so the time advances with both windows hidden. */
class TrayTicker {
 public:
  TrayTicker(AppState& state, platform::Tray& tray, platform::Timer& timer);

 private:
  platform::Timer::Handle tick_;
};

}  // namespace ombravel
