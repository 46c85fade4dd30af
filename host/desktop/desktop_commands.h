#pragma once

#include "bridge/commands.h"
#include "platform/global_shortcut.h"

namespace ombravel {

/**
 * The desktop services the interface uses: open_address, reveal_file, autostart_enabled,
 * autostart_set, shortcut_enable and shortcut_disable. Main thread.
 */
void registerDesktopCommands(CommandRouter& router, platform::GlobalShortcut& shortcut);

}  // namespace ombravel
