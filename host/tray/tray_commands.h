#pragma once
// set_nudge, get_nudge and tray_shown: the nudge the tray icon's mark follows, and whether a
// tray shows the icon at all. Main thread, as the state they use.

#include "app/app_state.h"
#include "bridge/commands.h"
#include "bridge/shell.h"
#include "platform/tray.h"

namespace ombravel {

void registerTrayCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray);

}  // namespace ombravel
