#pragma once
// Work the main thread does later or again, on its event loop, so that the host's own
// periodic work needs no threads of its own.
//
// Threads: made, used and destroyed on the main thread; the work runs there too.

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace ombravel::platform {

class Timer {
 public:
  /** A timer that runs while its handle lives: destroying it (also from inside the work) stops it. */
  class Handle {
   public:
    Handle() = default;
    explicit Handle(std::function<void()> stop) : stop_(std::move(stop)) {}
    Handle(Handle&& other) noexcept : stop_(std::exchange(other.stop_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
      if (this != &other) {
        reset();
        stop_ = std::exchange(other.stop_, nullptr);
      }
      return *this;
    }
    ~Handle() { reset(); }

    /** Stops the timer; the work does not run again. */
    void reset() {
      if (auto stop = std::exchange(stop_, nullptr)) stop();
    }
    explicit operator bool() const { return static_cast<bool>(stop_); }

   private:
    std::function<void()> stop_;
  };

  virtual ~Timer() = default;

  /** The timers of the GLib main loop. */
  static std::unique_ptr<Timer> create();

  /** Runs the work every interval, the first time one interval from now. */
  virtual Handle every(std::chrono::milliseconds interval, std::function<void()> work) = 0;
  /** Runs the work once, after the delay. */
  virtual Handle after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace ombravel::platform
