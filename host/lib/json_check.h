#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombravel {

/** Whether the text is well-formed UTF-8. */
bool isValidUtf8(std::string_view text);

/**
 * None when the text is one well-formed JSON value; otherwise the parser's description
 * of the first error, with its line and column.
 */
std::optional<std::string> jsonSyntaxError(std::string_view text);

}  // namespace ombravel
