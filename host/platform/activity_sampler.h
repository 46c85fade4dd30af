#pragma once
// What the desktop says about the user: milliseconds since the last keyboard or mouse input,
// and the program in front. Made and used on the main thread, whose loop also receives the
// Wayland compositor's idle events.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ombravel::platform {

struct ActivitySample {
  std::optional<std::uint64_t> idleMs;  // none when the desktop cannot tell
  std::optional<std::string> app;       // none when nothing is in front or it cannot be named
};

struct ActivitySupport {
  bool idle;  // the last input time can be read now
  bool app;   // the program in front can be named on this desktop
  std::optional<std::string> appNote;  // while it cannot: what the user can do, as shown to them
};

class ActivitySampler {
 public:
  virtual ~ActivitySampler() = default;

  /**
   * The X11 sampler when an X display is open, else the Wayland one: idle time from the
   * compositor's idle protocol or over the session bus, the program in front from sway's IPC.
   */
  static std::unique_ptr<ActivitySampler> create();

  virtual ActivitySample sample() = 0;
  virtual ActivitySupport support() = 0;
};

}  // namespace ombravel::platform
