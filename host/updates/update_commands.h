#pragma once
// The commands of the About tab's updates. update_check and update_install run on the worker;
// update_source and relaunch on the calling thread, the main thread.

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
