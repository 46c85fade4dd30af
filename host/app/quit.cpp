#include "app/quit.h"

#include <chrono>

namespace ombravel {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr int kPolls = 60;  // 3 seconds in all

}  // namespace

QuitHandshake::QuitHandshake(Shell& shell, unsigned windowCount, std::function<void()> stopWork,
                             std::function<void()> endProgram)
    : shell_(shell), windowCount_(windowCount), stopWork_(std::move(stopWork)), endProgram_(std::move(endProgram)) {}

QuitHandshake::~QuitHandshake() {
  if (waiter_.joinable()) waiter_.join();
}

void QuitHandshake::request() {
  std::lock_guard lock(mutex_);
  if (waiter_.joinable()) return;
  acks_ = 0;
  stopWork_();
  shell_.emit("quit-requested", nullptr);
  waiter_ = std::thread([this] {
    for (int poll = 0; poll < kPolls && acks_.load() < windowCount_; ++poll) std::this_thread::sleep_for(kPoll);
    endProgram_();
  });
}

}  // namespace ombravel
