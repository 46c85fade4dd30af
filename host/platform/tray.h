#pragma once
// The notification-area icon: image, title, tooltip, a left click and a small menu.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/result.h"
#include "lib/tray_status.h"

namespace ombravel::platform {

/** Where the icon was clicked, in screen pixels; a zero size when only a point is known. */
struct ScreenRect {
  int x, y, width, height;
};

/** Called on the main thread. */
struct TrayActions {
  std::function<void(std::optional<ScreenRect>)> leftClick;  // togglePanel
  std::function<void()> showTimer;                           // menu "Show Timer"
  std::function<void()> openMain;                            // menu "Open Ombravel"
  std::function<void()> quit;                                // menu "Quit Ombravel"
  /** The desktop's token for bringing forward the window that the next action shows (Wayland's xdg-activation). */
  std::function<void(const std::string& token)> activationToken;
};

/** Made and destroyed on the main thread, which must not run its loop once the tray is gone. */
class Tray {
 public:
  virtual ~Tray() = default;

  /** Fails only when the desktop offers no way to show an icon at all (no session bus). Main thread. */
  static Result<std::unique_ptr<Tray>> create(TrayActions actions);

  /**
   * Shows the view; the image is replaced only when imageChanged. Safe from any thread:
   * updates are queued to the main thread and reach the desktop in the order they were made.
   */
  virtual void show(const TrayView& view, bool imageChanged) = 0;
  /** Whether some tray on the desktop shows the icon right now. Main thread. */
  virtual bool shown() const = 0;
};

}  // namespace ombravel::platform
