#pragma once
// Naming the program in front the way its user knows it.

#include <optional>
#include <string>
#include <string_view>

namespace ombravel::activity {

/**
 * The program file's name: the text after the last "/" or "\", without a final ".exe" or
 * ".EXE"; none when that leaves nothing. A script interpreter (python3.11, node, java…)
 * says little about the window it runs, so its window's class name (WM_CLASS) is used
 * instead when the window has one; so is the class name when the program file is unknown.
 */
std::optional<std::string> appName(std::optional<std::string_view> programPath, std::optional<std::string_view> windowClass);

}  // namespace ombravel::activity
