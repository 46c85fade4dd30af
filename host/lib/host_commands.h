#pragma once

#include "lib/app_state.h"
#include "lib/commands.h"
#include "lib/quit.h"
#include "lib/shell.h"
#include "platform/notifications.h"
#include "platform/tray.h"

namespace ombravel {

/** Registers the program's own commands. */
void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell, QuitHandshake& quit,
                          platform::Tray& tray);

/** notification_allowed and notification_show: the end-of-day check's desktop notification. */
void registerNotificationCommands(CommandRouter& router, platform::Notifications& notifications);

}  // namespace ombravel
