#pragma once
// The commands of the About tab's updates. Registered at start-up; see each for its thread.

#include <atomic>

#include "app/quit.h"
#include "bridge/commands.h"
#include "updates/updates.h"

namespace ombravel {

/**
 * update_check and update_install (on the worker, since they wait for the network),
 * update_source ("feed", or "system" when the package manager updates this copy) and
 * relaunch, which quits through the handshake and then starts the program again.
 */
void registerUpdateCommands(CommandRouter& router, Updater& updater, CommandWorker& worker, QuitHandshake& quit,
                            std::atomic<bool>& relaunch);

}  // namespace ombravel
