#pragma once
// The system-wide Ctrl+Alt+Shift+T, which works while every window is hidden. Made, used and
// destroyed on the main thread.

#include <functional>
#include <memory>
#include <string_view>

#include "lib/result.h"

namespace ombravel::platform {

inline constexpr std::string_view kShortcutTaken = "Ctrl+Alt+Shift+T is already used by another app.";
inline constexpr std::string_view kNoGlobalShortcuts = "This desktop doesn't let apps use global shortcuts.";
inline constexpr std::string_view kChooseShortcutKey =
    "Choose a key for Ombravel's \"Start or stop the timer\" in System Settings, Shortcuts.";

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;

  /** `pressed` runs on the main thread once per press (not on release, not while held). */
  static std::unique_ptr<GlobalShortcut> create(std::function<void()> pressed);

  /**
   * Takes the shortcut and then calls `done`, at once or, where the desktop asks the user,
   * later on the main thread: a failure with kShortcutTaken when another program holds it or
   * it was refused, kNoGlobalShortcuts when the desktop offers none, kChooseShortcutKey when
   * the desktop took the shortcut without a key (it stays enabled: the key the user then
   * chooses works). Enabling twice is fine.
   */
  virtual void enable(std::function<void(Status)> done) = 0;
  virtual void disable() = 0;
  virtual bool enabled() const = 0;
};

}  // namespace ombravel::platform
