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

/** How deeply arrays and objects nest in the JSON text (0 for a plain value); stops counting past `limit`. */
std::size_t nestingDepth(std::string_view json, std::size_t limit);

}  // namespace ombravel
