#pragma once
// Where no portal offers global shortcuts, the desktop's own keyboard settings can run
// "ombravel timer toggle": GNOME through a custom keybinding in its settings (written by the
// program when the user asks), sway through a line the user copies into its config. Pure
// functions, safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombravel {

/** The timer shortcut in the program's own notation. */
inline constexpr std::string_view kTimerAccelerator = "Ctrl+Alt+Shift+T";
/** The path of Ombravel's entry among GNOME's custom keybindings. */
inline constexpr std::string_view kGnomeKeybindingPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/ombravel-timer/";

enum class KeyboardSettingsDesktop { Gnome, Sway, Other };

/** The desktop from XDG_CURRENT_DESKTOP (a colon-separated list) and SWAYSOCK; either may be unset. */
KeyboardSettingsDesktop keyboardSettingsDesktop(const char* currentDesktop, const char* swaySocket);

/** "Ctrl+Alt+Shift+T" as GNOME writes it: "<Control><Alt><Shift>t"; none for a key it cannot name. */
std::optional<std::string> gnomeAccelerator(std::string_view accelerator);
/** The same for sway's bindsym: "Ctrl+Alt+Shift+t"; none for a key it cannot name. */
std::optional<std::string> swayKeys(std::string_view accelerator);

/** The shell command that toggles the timer, with the program's path quoted where it needs it. */
std::string toggleCommand(std::string_view program);
/** The line for sway's config. */
std::string swayBindLine(std::string_view program);

/** GNOME's list of custom keybinding paths with `path` at the end, unless it is there already. */
std::vector<std::string> withKeybinding(std::vector<std::string> paths, std::string_view path);
/** The list without `path`; the other entries keep their order. */
std::vector<std::string> withoutKeybinding(std::vector<std::string> paths, std::string_view path);

}  // namespace ombravel
