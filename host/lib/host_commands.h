#pragma once

#include "lib/app_state.h"
#include "lib/commands.h"
#include "lib/shell.h"

namespace ombravel {

/** Registers the program's own commands. */
void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell);

}  // namespace ombravel
