#include "lib/hand_over.h"

#include <algorithm>

namespace ombravel {

namespace {

constexpr std::string_view kActivate = "activate";
/** The whole message stays below kLongestHandOver, so the reader sees its end. */
constexpr std::size_t kLongestToken = kLongestHandOver - kActivate.size() - 3;

/** Tokens are printable ASCII without spaces: GNOME's, KDE's and wlroots' alike. */
bool isToken(std::string_view token) {
  return !token.empty() && token.size() <= kLongestToken &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

}  // namespace

std::string handOverMessage(std::string_view activationToken) {
  if (!isToken(activationToken)) return std::string(kActivate) + "\n";
  return std::string(kActivate) + " " + std::string(activationToken) + "\n";
}

std::optional<HandOver> readHandOver(std::string_view message) {
  if (message == kToggleTimerMessage) return HandOver{HandOver::Ask::ToggleTimer, {}};
  if (!message.starts_with(kActivate) || !message.ends_with('\n')) return std::nullopt;
  message.remove_prefix(kActivate.size());
  message.remove_suffix(1);
  if (message.empty()) return HandOver{};
  if (!message.starts_with(' ') || !isToken(message.substr(1))) return std::nullopt;
  return HandOver{HandOver::Ask::Activate, std::string(message.substr(1))};
}

}  // namespace ombravel
