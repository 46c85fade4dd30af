#pragma once

#include <string>

#include "lib/commands.h"
#include "platform/linux/windows.h"

namespace ombravel::platform {

/** The file dialogs the interface opens: dialog_open, dialog_save and dialog_folder, answered when the user has chosen. */
void registerDialogCommands(CommandRouter& router, GtkShell& windows);

/** A message box titled "Ombravel" with the sentence, until the user closes it. Main thread, display open. */
void showStartupFailure(const std::string& sentence);

}  // namespace ombravel::platform
