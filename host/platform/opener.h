#pragma once
// Handing addresses and files to the desktop. Main thread only.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace ombravel::platform {

/**
 * Opens a web address (http, https) or an e-mail draft (mailto) with the user's default
 * program. Other schemes are refused: they could start any program registered for them.
 */
Status openAddress(std::string_view address);
/** Shows the file selected in the file manager, or its folder when the file manager cannot select. */
Status revealFile(const std::filesystem::path& file);

}  // namespace ombravel::platform
