#pragma once
// sway's IPC socket ($SWAYSOCK), asked for its window tree to tell the program in front. Each
// call is one request on a connection of its own, answered within half a second or not at
// all. Safe from any thread.

#include <optional>
#include <string>

namespace ombravel::platform {

/** The JSON answer to get_tree; none outside sway or when it does not answer. */
std::optional<std::string> swayWindowTree();

}  // namespace ombravel::platform
