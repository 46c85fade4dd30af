#pragma once
// What a later launch tells the running program through the single-instance socket: come
// forward, with the activation token its launcher gave it, if any ("activate <token>\n"), so
// that the compositor lets the window come to the front; or, for "ombravel timer toggle",
// start or stop the timer as the shortcut does ("toggle-timer\n"). Plain text, safe from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombravel {

/** Every message a launch sends is shorter; the running program reads no more. */
inline constexpr std::size_t kLongestHandOver = 512;

/** What a later launch asks of the running program. */
struct HandOver {
  enum class Ask { Activate, ToggleTimer };
  Ask ask = Ask::Activate;
  /** Activate's token, "" when it carries none. */
  std::string activationToken;
  bool operator==(const HandOver&) const = default;
};

inline constexpr std::string_view kToggleTimerMessage = "toggle-timer\n";

/** The activate message for this token; a token that could not cross intact (spaces, control characters, too long) is left out. */
std::string handOverMessage(std::string_view activationToken);

/** What a well-formed message asks; none for anything else. */
std::optional<HandOver> readHandOver(std::string_view message);

}  // namespace ombravel
