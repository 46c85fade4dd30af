#pragma once
// Quitting waits for every window to save: the host asks them with "quit-requested",
// each answers quit_ready, and the program ends when all have answered or after 3 s.
// Work that could outlast those 3 s (a transfer on the network) is told to stop at the request.
// request and windowReady are safe from any thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "bridge/shell.h"

namespace ombravel {

class QuitHandshake {
 public:
  /** stopWork runs on the requesting thread and must return at once; endProgram may be called from the waiting thread. */
  QuitHandshake(Shell& shell, unsigned windowCount, std::function<void()> stopWork, std::function<void()> endProgram);
  ~QuitHandshake();
  QuitHandshake(const QuitHandshake&) = delete;
  QuitHandshake& operator=(const QuitHandshake&) = delete;

  /** Asks every window to save and returns at once; a request while one runs changes nothing. */
  void request();
  /** A window has saved. Late or unasked answers only count. */
  void windowReady() { acks_.fetch_add(1); }

 private:
  Shell& shell_;
  const unsigned windowCount_;
  std::function<void()> stopWork_;
  std::function<void()> endProgram_;
  std::atomic<unsigned> acks_{0};
  std::mutex mutex_;
  std::thread waiter_;
};

}  // namespace ombravel
