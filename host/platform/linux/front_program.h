#pragma once
// The program in front on Wayland desktops that tell it: KWin through a small script the
// program loads into it, which reports each window that becomes active back over the
// session bus; GNOME Shell through Ombravel's Shell extension, once the user has switched
// it on; sway through its IPC socket. Made and destroyed on the main thread (reports arrive on its loop); available and
// current are safe from any thread.

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

namespace ombravel::platform {

class FrontProgram {
 public:
  virtual ~FrontProgram() = default;

  /** What this desktop offers; none where it tells nothing. `bus` is the session bus and outlives it. */
  static std::unique_ptr<FrontProgram> create(GDBusConnection* bus);

  /** The desktop reports the program in front now. */
  virtual bool available() = 0;
  /** The program in front, named as on X11; none when nothing is in front or it cannot be named. */
  virtual std::optional<std::string> current() = 0;
  /** While not available: what the user can do about it, as the sentence to show; none when nothing helps. */
  virtual std::optional<std::string> note() = 0;
};

}  // namespace ombravel::platform
