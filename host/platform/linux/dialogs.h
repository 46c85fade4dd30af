#pragma once

#include "lib/commands.h"
#include "platform/linux/windows.h"

namespace ombravel::platform {

/** The file dialogs the interface opens: dialog_open and dialog_save, answered when the user has chosen. */
void registerDialogCommands(CommandRouter& router, GtkShell& windows);

}  // namespace ombravel::platform
