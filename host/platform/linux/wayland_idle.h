#pragma once
// Idle time from the compositor's own idle protocol, on a Wayland connection of its own:
// ext-idle-notify-v1 (KWin 5.27, wlroots 0.17 and later) or org_kde_kwin_idle (sway 1.7,
// older wlroots and KWin). The compositor says when the seat has had no input for a second
// and when input resumes; the idle time is counted from there. Made, used and destroyed on
// the main thread, whose loop receives the compositor's events.

#include <cstdint>
#include <memory>
#include <optional>

namespace ombravel::platform {

class WaylandIdle {
 public:
  virtual ~WaylandIdle() = default;

  /** None without a Wayland display, a seat, or either protocol. */
  static std::unique_ptr<WaylandIdle> connect();

  /** Milliseconds since the seat's last input, to within a second; none once the compositor is gone. */
  virtual std::optional<std::uint64_t> idleMs() const = 0;
};

}  // namespace ombravel::platform
