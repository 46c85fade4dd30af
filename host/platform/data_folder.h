#pragma once

#include <filesystem>

#include "lib/result.h"

namespace ombravel::platform {

/** The per-user data folder named after the application id, created with its parents. Any thread. */
Result<std::filesystem::path> resolveDataFolder();

}  // namespace ombravel::platform
