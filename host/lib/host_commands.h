#pragma once

#include <atomic>

#include "lib/app_state.h"
#include "lib/commands.h"
#include "lib/quit.h"
#include "lib/shell.h"
#include "lib/updates.h"
#include "platform/notifications.h"
#include "platform/tray.h"

namespace ombravel {

/** Registers the program's own commands. */
void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell, QuitHandshake& quit,
                          platform::Tray& tray);

/**
 * update_check and update_install (on the worker, since they wait for the network),
 * update_source ("feed", or "system" when the package manager updates this copy) and
 * relaunch, which quits through the handshake and then starts the program again.
 */
void registerUpdateCommands(CommandRouter& router, Updater& updater, CommandWorker& worker, QuitHandshake& quit,
                            std::atomic<bool>& relaunch);

/** notification_allowed and notification_show: the end-of-day check's desktop notification. */
void registerNotificationCommands(CommandRouter& router, platform::Notifications& notifications);

}  // namespace ombravel
