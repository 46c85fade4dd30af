/*
 * Works out which desktop's keyboard settings apply and writes the timer shortcut in that
 * desktop's notation. Both notations go through split, so they accept the same accelerators and
 * differ only in how they spell them. The sway line joins its key text to the quoted toggle
 * command. The list helpers work on their own copy of the paths and return it, and nothing here
 * keeps state.
 */
#include "lib/desktop_keybinding.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ombravel {

namespace {

// Compares whole items and lowers only the list's side, so `wanted` must be lower case.
// "ubuntu:GNOME" holds "gnome"; "gnome-classic" does not.
bool listed(std::string_view list, std::string_view wanted) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    std::string_view item = list.substr(0, colon);
    std::string lowered(item);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lowered == wanted) return true;
    // The last item has no colon. Without this stop, npos + 1 would wrap to 0, nothing would be
    // removed and the loop would never end.
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return false;
}

struct Keys {
  // Views into the text given to split, so they must not outlive it.
  std::vector<std::string_view> modifiers;
  std::string key;  // lower case, as both desktops name letter keys
};

/** Splits "Ctrl+Alt+Shift+T" into its modifiers and a letter or digit key. */
std::optional<Keys> split(std::string_view accelerator) {
  Keys keys;
  while (true) {
    const std::size_t plus = accelerator.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = accelerator.substr(0, plus);
    if (modifier != "Ctrl" && modifier != "Alt" && modifier != "Shift" && modifier != "Super") return std::nullopt;
    keys.modifiers.push_back(modifier);
    accelerator.remove_prefix(plus + 1);
  }
  // What is left after the last plus must be one character: "T" passes, "F5" and the empty rest of
  // "Ctrl+" do not.
  if (accelerator.size() != 1 || !std::isalnum(static_cast<unsigned char>(accelerator[0]))) return std::nullopt;
  keys.key = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(accelerator[0]))));
  return keys;
}

/** Single quotes for the shell, where the text holds anything but plain path characters. */
std::string shellQuoted(std::string_view text) {
  // Empty text is quoted too, as '' , or the shell would see no word at all.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
  });
  if (plain) return std::string(text);
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

KeyboardSettingsDesktop keyboardSettingsDesktop(const char* currentDesktop, const char* swaySocket) {
  const std::string_view desktops = currentDesktop ? currentDesktop : "";
  if (listed(desktops, "gnome")) return KeyboardSettingsDesktop::Gnome;
  // An empty SWAYSOCK counts as unset. GNOME is tested first, so it wins where both would match.
  if (listed(desktops, "sway") || (swaySocket && *swaySocket)) return KeyboardSettingsDesktop::Sway;
  return KeyboardSettingsDesktop::Other;
}

std::optional<std::string> gnomeAccelerator(std::string_view accelerator) {
  const auto keys = split(accelerator);
  if (!keys) return std::nullopt;
  std::string written;
  for (const std::string_view modifier : keys->modifiers) {
    written += modifier == "Ctrl" ? "<Control>" : "<" + std::string(modifier) + ">";
  }
  return written + keys->key;
}

std::optional<std::string> swayKeys(std::string_view accelerator) {
  const auto keys = split(accelerator);
  if (!keys) return std::nullopt;
  std::string written;
  for (const std::string_view modifier : keys->modifiers) {
    written += (modifier == "Super" ? std::string("Mod4") : std::string(modifier)) + "+";
  }
  return written + keys->key;
}

std::string toggleCommand(std::string_view program) { return shellQuoted(program) + " timer toggle"; }

std::string swayBindLine(std::string_view program) {
  // The built-in accelerator passes split, so the empty fallback is not used. A new accelerator
  // must pass it too, or the line would name no key.
  return "bindsym " + swayKeys(kTimerAccelerator).value_or("") + " exec " + toggleCommand(program);
}

std::vector<std::string> withKeybinding(std::vector<std::string> paths, std::string_view path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.emplace_back(path);
  return paths;
}

std::vector<std::string> withoutKeybinding(std::vector<std::string> paths, std::string_view path) {
  // Removes every equal entry, duplicates included.
  std::erase(paths, std::string(path));
  return paths;
}

}  // namespace ombravel
