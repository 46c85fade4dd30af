#pragma once
// Quitting waits for every window to save: the host asks them with "quit-requested",
// each answers quit_ready, and the program ends when all have answered or after 3 s.
// Work that could outlast those 3 s (a transfer on the network) is told to stop at the request.
// Main thread: request, windowReady and the work given run there.

#include <functional>

#include "bridge/shell.h"
#include "platform/timer.h"

namespace ombravel {

class QuitHandshake {
 public:
  /** stopWork must return at once; endProgram runs once, when the windows have answered or the time is up. */
  QuitHandshake(Shell& shell, platform::Timer& timer, unsigned windowCount, std::function<void()> stopWork,
                std::function<void()> endProgram);
  QuitHandshake(const QuitHandshake&) = delete;
  QuitHandshake& operator=(const QuitHandshake&) = delete;

  /** Asks every window to save and returns at once; a request while one runs changes nothing. */
  void request();
  /** A window has saved. Late or unasked answers only count. */
  void windowReady();

 private:
  void end();

  Shell& shell_;
  platform::Timer& timer_;
  const unsigned windowCount_;
  std::function<void()> stopWork_;
  std::function<void()> endProgram_;
  unsigned acks_ = 0;
  bool requested_ = false;
  bool ended_ = false;
  platform::Timer::Handle deadline_;
};

}  // namespace ombravel
