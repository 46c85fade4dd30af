#include "platform/process.h"

#include <malloc.h>

#include <system_error>

namespace ombravel::platform {

Result<std::filesystem::path> programPath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Result<std::filesystem::path>::failure(error.message());
  return path;
}

void returnLargeBlocksToTheSystem() {
  // The C library maps blocks from 128 KiB up and returns them on free, but after the first
  // large block is freed it raises that limit to 32 MiB, and store-sized texts then come from
  // the heap, which seldom shrinks. A fixed limit keeps them mapped.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

}  // namespace ombravel::platform
