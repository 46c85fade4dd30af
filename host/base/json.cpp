/*
 * Turns JSON values and failures into compact text, without line breaks or indentation.
 */
#include "base/json.h"

namespace ombravel {

namespace {

std::string_view codeName(FailureCode code) {
  switch (code) {
    case FailureCode::failed: return "failed";
    case FailureCode::stale: return "stale";
    case FailureCode::argument: return "argument";
    case FailureCode::internal: return "internal";
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn about an
  // unhandled code.
  return "failed";
}

}  // namespace

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string failureText(FailureCode code, std::string_view message) {
  // Json keeps insertion order, so code comes before message.
  Json failure = Json::object();
  failure["code"] = codeName(code);
  failure["message"] = message;
  return jsonText(failure);
}

}  // namespace ombravel
