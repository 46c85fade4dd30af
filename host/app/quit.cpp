/*
 * Both the last awaited answer and the timer finish through end, so the program ends by whichever
 * comes first.
 */
#include "app/quit.h"

#include <chrono>

namespace ombravel {

namespace {

constexpr auto kLongestWait = std::chrono::seconds(3);

}  // namespace

QuitHandshake::QuitHandshake(Shell& shell, platform::Timer& timer, unsigned windowCount, std::function<void()> stopWork,
                             std::function<void()> endProgram)
    : shell_(shell),
      timer_(timer),
      windowCount_(windowCount),
      stopWork_(std::move(stopWork)),
      endProgram_(std::move(endProgram)) {}

void QuitHandshake::request() {
  if (requested_) return;
  requested_ = true;
  // Answers given before the request are dropped, so they can't stand in for a window that has yet
  // to save.
  acks_ = 0;
  stopWork_();
  shell_.emit("quit-requested", nullptr);
  deadline_ = timer_.after(kLongestWait, [this] { end(); });
}

void QuitHandshake::windowReady() {
  ++acks_;
  if (requested_ && acks_ >= windowCount_) end();
}

void QuitHandshake::end() {
  // An answer may still come after the end; endProgram_ must not run twice.
  if (ended_) return;
  ended_ = true;
  deadline_.reset();
  endProgram_();
}

}  // namespace ombravel
