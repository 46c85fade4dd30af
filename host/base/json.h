#pragma once
// The JSON values the host exchanges with its windows. Pure functions; safe from any thread.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace ombravel {

using Json = nlohmann::ordered_json;

/** A JSON value as text, with any invalid UTF-8 replaced rather than thrown over. */
std::string jsonText(const Json& value);

/** A failure as the page receives it: {"code": "stale", "message": "stale"}. */
std::string failureText(FailureCode code, std::string_view message);

}  // namespace ombravel
