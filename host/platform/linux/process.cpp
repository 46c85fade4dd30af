#include "platform/process.h"

#include <system_error>

namespace ombravel::platform {

Result<std::filesystem::path> programPath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Result<std::filesystem::path>::failure(error.message());
  return path;
}

}  // namespace ombravel::platform
