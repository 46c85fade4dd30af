#pragma once

#include <filesystem>
#include <memory>

#include "base/result.h"

namespace ombravel::platform {

/** The per-user data folder named after the application id, created with its parents. Any thread. */
Result<std::filesystem::path> resolveDataFolder();

/**
 * This program's hold on its data folder: while it lives, no other program, in another
 * session or on another computer sharing the folder, can take the same folder. Any thread.
 */
class DataFolderLock {
 public:
  /** Takes the folder, or fails with the sentence the user sees when another program has it. */
  static Result<std::unique_ptr<DataFolderLock>> take(const std::filesystem::path& folder);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace ombravel::platform
