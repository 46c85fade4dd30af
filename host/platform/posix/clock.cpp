/*
 * Reads the system's wall clock, as fractional milliseconds since the epoch or as the local
 * calendar date, through one shared stateless object.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace ombravel::platform {

namespace {

class SystemClock final : public Clock {
 public:
  double nowMs() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  std::string today() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills this call's own tm, where localtime's shared buffer could be overwritten by another
    // thread.
    localtime_r(&now, &local);
    char stem[32];
    std::strftime(stem, sizeof stem, "%Y-%m-%d", &local);
    return stem;
  }
};

}  // namespace

const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

}  // namespace ombravel::platform
