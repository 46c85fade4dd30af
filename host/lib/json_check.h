#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace simdjson::dom {
class element;
}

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

/** Room the fast parser reads past a text's end; text with this much spare capacity is parsed in place. */
inline constexpr std::size_t kParserPadding = 64;

/** A copy of the text with the parser's padding reserved after it, so that parsing it copies nothing. */
std::string paddedForParsing(std::string_view text);

/**
 * Parses the text once with the fast parser and hands the value to `read` while its buffers
 * are still valid. False when the parser refuses the text: a syntax error, nesting deeper
 * than `deepest`, or valid JSON it cannot represent (see jsonSyntaxError). Text with
 * kParserPadding spare capacity after it (see paddedForParsing) is parsed in place, other
 * text from a copy. Safe from any thread; parses run one at a time.
 */
bool readJson(const std::string& text, std::size_t deepest, const std::function<void(const simdjson::dom::element&)>& read);

}  // namespace ombravel
