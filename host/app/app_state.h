#pragma once
// The host's shared state. In the program the main thread uses it (the commands and the tray's
// ticker run there), but it stays safe to use from any thread. Each member except dataDir and
// clock has its own mutex; when two are held at once they are taken in the order store,
// trayStatus, badge, lastTrayIcon, and nudgeText before badge.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/thread_safety.h"
#include "platform/clock.h"
#include "tray/tray_status.h"

namespace ombravel {

/** A value with the mutex that guards it. */
template <class T>
class Guarded {
 public:
  explicit Guarded(T initial = T{}) : value_(std::move(initial)) {}

  template <class F>
  auto with(F&& use) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return use(value_);
  }
  T get() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return value_;
  }
  void set(T value) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    value_ = std::move(value);
  }

 private:
  Mutex mutex_;
  T value_ GUARDED_BY(mutex_);
};

struct StoreState {
  /** Cached store text; none until the file was loaded as JSON (or found empty). */
  std::optional<std::string> text;
  /** Revision of the store since this process started. */
  std::uint64_t rev = 0;
  /** The day and reason of the last daily copy that failed and was told about. */
  std::string reportedBackupFailure;
  /** What to tell the user about a failed daily copy, until it is told. */
  std::optional<std::string> backupNotice;
};

struct AppState {
  explicit AppState(std::filesystem::path folder, const platform::Clock& time = platform::Clock::system())
      : dataDir(std::move(folder)), clock(time) {}

  const std::filesystem::path dataDir;
  /** Dates the daily copy and times the tray. */
  const platform::Clock& clock;
  /** The store's text and revision, which change together. */
  Guarded<StoreState> store;
  /** What the tray shows about the running timer; none when no timer runs. */
  Guarded<std::optional<TrayStatus>> trayStatus;
  /** The tray image last applied. */
  Guarded<std::optional<TrayIcon>> lastTrayIcon;
  /** The current nudge as JSON text. */
  Guarded<std::optional<std::string>> nudgeText;
  /** Whether the nudge asks for the attention mark on the tray icon. */
  Guarded<bool> badge{false};
};

}  // namespace ombravel
