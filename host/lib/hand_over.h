#pragma once
// What a later launch tells the running program through the single-instance socket: come
// forward, with the activation token its launcher gave it, if any ("activate <token>\n"), so
// that the compositor lets the window come to the front. Plain text, safe from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombravel {

/** Every message a launch sends is shorter; the running program reads no more. */
inline constexpr std::size_t kLongestHandOver = 512;

/** The message for this token; a token that could not cross intact (spaces, control characters, too long) is left out. */
std::string handOverMessage(std::string_view activationToken);

/** The token of a well-formed message ("" when it carries none); none for anything else. */
std::optional<std::string> handOverToken(std::string_view message);

}  // namespace ombravel
