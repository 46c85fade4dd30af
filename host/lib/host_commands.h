#pragma once

#include <functional>

#include "lib/app_state.h"
#include "lib/commands.h"
#include "lib/quit.h"
#include "lib/shell.h"

namespace ombravel {

/** Registers the program's own commands; refreshTray shows the current status in the tray at once. */
void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell, QuitHandshake& quit,
                          std::function<void()> refreshTray);

}  // namespace ombravel
