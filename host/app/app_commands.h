#pragma once
// The program's own commands: quit, quit_ready, show_main, window_hide and drawn. Main thread.

#include "app/quit.h"
#include "bridge/commands.h"
#include "bridge/shell.h"

namespace ombravel {

void registerAppCommands(CommandRouter& router, Shell& shell, QuitHandshake& quit);

}  // namespace ombravel
