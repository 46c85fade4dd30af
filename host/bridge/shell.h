#pragma once
// What the commands need from the windowing side of the program. emit and deliver are safe
// from any thread; the other calls belong to the main thread.

#include <functional>
#include <string_view>

#include "base/json.h"

namespace ombravel {

class Shell {
 public:
  virtual ~Shell() = default;

  /** Sends an event to every window, or only to onlyWindow when given; never waits. */
  virtual void emit(std::string_view event, const Json& payload, std::string_view onlyWindow = {}) = 0;
  /**
   * Sends an event to one window; never waits. `received` is then told, on any thread,
   * whether a listener in the window's page took the event (false without a page ready for it).
   */
  virtual void deliver(std::string_view event, const Json& payload, std::string_view window,
                       std::function<void(bool received)> received) = 0;
  /** Unminimises, shows and focuses the main window. */
  virtual void showMainWindow() = 0;
  virtual void hideWindow(std::string_view label) = 0;
  /** Loads the tray panel's page, once: until the main window has started, its start has the web process to itself. */
  virtual void startPanel() = 0;
};

}  // namespace ombravel
