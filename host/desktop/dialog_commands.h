#pragma once
// The file dialogs the interface opens: dialog_open, dialog_save and dialog_folder, answered with the chosen
// path (null when cancelled) once the user has chosen. Main thread.

#include "bridge/commands.h"
#include "platform/linux/windows.h"

namespace ombravel {

void registerDialogCommands(CommandRouter& router, platform::GtkShell& windows);

}  // namespace ombravel
