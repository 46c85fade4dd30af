#pragma once
// The JSON values the host exchanges with its windows. Pure functions; safe from any thread.

#include <string>

#include <nlohmann/json.hpp>

namespace ombravel {

using Json = nlohmann::ordered_json;

/** A JSON value as text, with any invalid UTF-8 replaced rather than thrown over. */
std::string jsonText(const Json& value);

}  // namespace ombravel
