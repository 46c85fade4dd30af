#pragma once
// The time: now, and today's date where the user is. Every call is safe from any thread.

#include <string>

namespace ombravel::platform {

class Clock {
 public:
  virtual ~Clock() = default;

  /** The computer's clock, in its time zone; it lives as long as the program. */
  static const Clock& system();

  /** Milliseconds since the Unix epoch. */
  virtual double nowMs() const = 0;
  /** Today's local date as "%Y-%m-%d". */
  virtual std::string today() const = 0;
};

}  // namespace ombravel::platform
