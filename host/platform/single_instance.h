#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/result.h"

namespace ombravel::platform {

/**
 * One running program per user. The first launch holds a lock and listens; a later
 * launch tells it to come forward and then ends. Claimed and released on the main thread.
 */
class SingleInstance {
 public:
  enum class Role { First, HandedOver };

  virtual ~SingleInstance() = default;

  /**
   * Claims the instance. For the first launch, onActivate runs on the main loop each time
   * a later launch hands over, with that launch's activation token ("" for none); a later
   * launch passes its own activationToken, gets Role::HandedOver and should exit 0.
   */
  static Result<std::unique_ptr<SingleInstance>> claim(std::function<void(const std::string& token)> onActivate,
                                                       const std::string& activationToken);

  virtual Role role() const = 0;
};

}  // namespace ombravel::platform
