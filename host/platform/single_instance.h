#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/hand_over.h"
#include "base/result.h"

namespace ombravel::platform {

/**
 * One running program per user. The first launch holds a lock and listens; a later
 * launch tells it to come forward and then ends. Claimed and released on the main thread.
 */
inline constexpr std::string_view kNotRunning = "Ombravel isn't running.";

class SingleInstance {
 public:
  enum class Role { First, HandedOver };
  /** What a later launch asks of the first: come forward, or start or stop the timer as the shortcut does. */
  enum class Request { Activate, ToggleTimer };

  virtual ~SingleInstance() = default;

  /**
   * Claims the instance. For the first launch, onRequest runs on the main loop each time
   * a later launch hands over, with what it asks (coming forward carries that launch's
   * activation token); a later launch passes its own activationToken, gets Role::HandedOver
   * and should exit 0.
   */
  static Result<std::unique_ptr<SingleInstance>> claim(std::function<void(const HandOver&)> onRequest,
                                                       const std::string& activationToken);

  /**
   * "ombravel timer toggle": asks the running program to start or stop its timer, without
   * claiming anything. Fails with kNotRunning when no program runs. Any thread.
   */
  static Status toggleTimer();

  virtual Role role() const = 0;
};

}  // namespace ombravel::platform
