#pragma once
// The running program itself. Safe from any thread, except where a call says otherwise.

#include <filesystem>

#include "base/result.h"

namespace ombravel::platform {

/** The full path of the running program file. */
Result<std::filesystem::path> programPath();

/**
 * Makes memory of large blocks (a whole store's text, copied a few times by every save) go
 * back to the system when freed, so a program that saves all day does not keep growing.
 * Call once at start, before other threads exist.
 */
void returnLargeBlocksToTheSystem();

}  // namespace ombravel::platform
