#pragma once

#include "lib/commands.h"

namespace ombravel::platform {

/** system_font_for: the font file (and face) of the computer for characters the invoice fonts lack, with its bytes unless known. */
void registerSystemFontCommands(CommandRouter& router);

}  // namespace ombravel::platform
