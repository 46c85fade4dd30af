#pragma once
// Desktop notifications. Made, used and destroyed on the main thread.

#include <functional>
#include <memory>
#include <string>

namespace ombravel::platform {

class Notifications {
 public:
  virtual ~Notifications() = default;

  /** onClicked runs on the main thread when the user clicks one of the program's notifications. */
  static std::unique_ptr<Notifications> create(std::function<void()> onClicked);

  /** Whether the desktop shows notifications now (a notification server answers). */
  virtual bool allowed() = 0;
  /** Shows one; a failure is silent, as nobody could be told about it. */
  virtual void show(const std::string& title, const std::string& body) = 0;
};

}  // namespace ombravel::platform
