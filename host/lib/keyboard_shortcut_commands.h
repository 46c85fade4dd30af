#pragma once
// The commands behind the General tab's offer to put the timer shortcut into the desktop's
// own keyboard settings: keyboard_shortcut_offer and keyboard_shortcut_set. Main thread.

#include <string>

#include "lib/commands.h"
#include "lib/desktop_keybinding.h"
#include "platform/gnome_keybindings.h"

namespace ombravel {

inline constexpr std::string_view kNoKeyboardSettings = "Ombravel can't add shortcuts to this desktop's keyboard settings.";

/** `gnome` may be null (GNOME's settings are not installed); `program` is this program's path. */
void registerKeyboardShortcutCommands(CommandRouter& router, KeyboardSettingsDesktop desktop,
                                      platform::GnomeKeybindings* gnome, std::string program);

}  // namespace ombravel
