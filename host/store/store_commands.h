#pragma once
// load_store and set_store: the interface's document, read and saved through the store file.
// Main thread, as the state they use.

#include "app/app_state.h"
#include "bridge/commands.h"
#include "bridge/shell.h"
#include "platform/tray.h"

namespace ombravel {

/** A save also refreshes the tray, tells the other window and tells once about a failed daily copy. */
void registerStoreCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray);

}  // namespace ombravel
