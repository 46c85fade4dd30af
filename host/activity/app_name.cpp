#include "activity/app_name.h"

#include <array>

namespace ombravel::activity {

namespace {

/** Program files that run someone else's program: the window's class names that one better. */
bool isInterpreter(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kPrefixes = {
      "python", "perl", "ruby", "node", "nodejs", "java", "gjs", "mono", "wish", "tclsh", "lua", "php", "bash", "sh"};
  for (const auto prefix : kPrefixes) {
    if (!name.starts_with(prefix)) continue;
    // "python3.11" and "lua5.4" count; "shotwell" and "nodepad" do not.
    const std::string_view version = name.substr(prefix.size());
    if (version.find_first_not_of("0123456789.") == std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> appName(std::optional<std::string_view> programPath, std::optional<std::string_view> windowClass) {
  const bool hasClass = windowClass && !windowClass->empty();
  if (!programPath) return hasClass ? std::optional<std::string>(*windowClass) : std::nullopt;
  std::string_view name = *programPath;
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.ends_with(".exe") || name.ends_with(".EXE")) name.remove_suffix(4);
  if (hasClass && isInterpreter(name)) return std::string(*windowClass);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

}  // namespace ombravel::activity
