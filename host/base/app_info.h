#pragma once

#include <string_view>

namespace ombravel {

inline constexpr std::string_view kAppName = "Ombravel";
/** Names the data folder and the single-instance lock. */
inline constexpr std::string_view kAppId = "com.tolvanderik.ombravel";

}  // namespace ombravel
