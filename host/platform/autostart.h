#pragma once
// Starting the program at login, in the tray ("--hidden"), through the desktop's per-user
// mechanism. Safe from any thread.

#include <filesystem>

#include "base/result.h"

namespace ombravel::platform {

/** Whether the desktop starts this program at login now. */
bool autostartEnabled(const std::filesystem::path& program);
/** Registers the program to start at login with "--hidden", or removes the registration. */
Status setAutostart(const std::filesystem::path& program, bool enabled);

}  // namespace ombravel::platform
