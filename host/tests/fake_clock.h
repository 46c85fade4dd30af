/*
 * Keeps the time and the date as two independent values, so a test has to set a matching pair; a
 * set may still land between a call to nowMs and one to today.
 */
#pragma once
// A clock that says what the test sets, from any thread.

#include <mutex>
#include <string>

#include "platform/clock.h"

namespace ombravel::tests {

class FakeClock final : public platform::Clock {
 public:
  FakeClock(double nowMs, std::string today) : nowMs_(nowMs), today_(std::move(today)) {}

  double nowMs() const override {
    std::lock_guard lock(mutex_);
    return nowMs_;
  }
  std::string today() const override {
    std::lock_guard lock(mutex_);
    return today_;
  }

  void set(double nowMs, std::string today) {
    std::lock_guard lock(mutex_);
    nowMs_ = nowMs;
    today_ = std::move(today);
  }

 private:
  // Mutable, so that the const getters can lock it.
  mutable std::mutex mutex_;
  double nowMs_;
  std::string today_;
};

}  // namespace ombravel::tests
