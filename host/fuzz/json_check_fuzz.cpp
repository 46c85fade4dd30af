// libFuzzer target for the store text's checks: any bytes are judged without a crash, and
// the fast check agrees with the full parser on what is JSON.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "lib/json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = ombravel::isValidUtf8(text);
  const auto error = ombravel::jsonSyntaxError(text);
  // JSON text is UTF-8 and has no NUL; the full parser has the last word on the rest.
  const bool accepted = utf8 && text.find('\0') == std::string_view::npos && nlohmann::json::accept(text);
  if (accepted != !error) std::abort();
  if (ombravel::nestingDepth(text, 64) > 65) std::abort();
  // What the one-parse check of a save reads is JSON, and never nested deeper than its limit.
  if (ombravel::readJson(std::string(text), 64, [](const auto&) {}) && (error || ombravel::nestingDepth(text, 64) > 64)) std::abort();
  return 0;
}
