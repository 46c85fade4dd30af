#include "api/api_config.h"

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/random.h"

namespace ombravel::api {

namespace {

using OrderedJson = nlohmann::ordered_json;

std::filesystem::path configPath(const std::filesystem::path& dataDir) { return dataDir / "api.json"; }

/** The port as written when it is a whole number up to 65535; else 0, which is refused like any below 1024. */
std::uint16_t writtenPort(const nlohmann::json& port) {
  if (!port.is_number_unsigned() || port.get<std::uint64_t>() > 65535) return 0;
  return static_cast<std::uint16_t>(port.get<std::uint64_t>());
}

}  // namespace

ApiConfig readApiConfig(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return {};
  const auto enabled = json.find("enabled");
  const auto port = json.find("port");
  const auto token = json.find("token");
  if (enabled == json.end() || port == json.end() || token == json.end()) return {};
  if (!enabled->is_boolean() || !token->is_string()) return {};
  return {enabled->get<bool>(), writtenPort(*port), token->get<std::string>()};
}

std::string apiConfigText(const ApiConfig& config) {
  OrderedJson json;
  json["enabled"] = config.enabled;
  json["port"] = config.port;
  json["token"] = config.token;
  return json.dump(2) + "\n";
}

ApiConfig loadApiConfig(const std::filesystem::path& dataDir) {
  const auto bytes = platform::readFile(configPath(dataDir));
  if (!bytes.ok()) return {};
  return readApiConfig(std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()));
}

Status saveApiConfig(const std::filesystem::path& dataDir, const ApiConfig& config) {
  const auto path = configPath(dataDir);
  return platform::onFile(path, platform::writeFileAtomic(path, asBytes(apiConfigText(config)), platform::FileAccess::OwnerOnly));
}

Result<std::string> newToken() {
  const auto bytes = platform::secureRandomBytes(32);
  if (!bytes.ok()) return Result<std::string>::failure(bytes.error());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const auto byte : bytes.value()) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0x0F];
  }
  return token;
}

}  // namespace ombravel::api
