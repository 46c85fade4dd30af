#pragma once
// The running program itself. Safe from any thread.

#include <filesystem>

#include "lib/result.h"

namespace ombravel::platform {

/** The full path of the running program file. */
Result<std::filesystem::path> programPath();

}  // namespace ombravel::platform
