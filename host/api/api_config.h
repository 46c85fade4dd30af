#pragma once
// The local API's settings in "api.json": whether it listens, on which port, and the bearer
// token. The file is readable by its owner only, since it holds the token.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombravel::api {

inline constexpr std::uint16_t kDefaultPort = 47821;
inline constexpr std::uint16_t kLowestPort = 1024;
inline constexpr std::string_view kChoosePort = "Choose a port between 1024 and 65535.";

struct ApiConfig {
  bool enabled = false;
  std::uint16_t port = kDefaultPort;  // below 1024 only as written by hand: never listened on
  std::string token;  // 64 lower-case hexadecimal digits; empty until first needed

  bool operator==(const ApiConfig&) const = default;
};

/**
 * The settings in the text, or the defaults when it is not JSON or lacks a key. A port that
 * is no whole number from 0 to 65535 reads as 0; ports below 1024 are kept, to be refused.
 */
ApiConfig readApiConfig(std::string_view text);
/** Pretty JSON with two-space indentation, keys in the order enabled, port, token. */
std::string apiConfigText(const ApiConfig& config);

/** The settings from "api.json" in the data folder; the defaults when there is none to read. */
ApiConfig loadApiConfig(const std::filesystem::path& dataDir);
/** Replaces "api.json" atomically, readable by its owner only. */
Status saveApiConfig(const std::filesystem::path& dataDir, const ApiConfig& config);

/** A new token: 32 random bytes as 64 lower-case hexadecimal digits. */
Result<std::string> newToken();

}  // namespace ombravel::api
