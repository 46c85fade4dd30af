#pragma once
// system_font_for: the computer's own font for characters the invoice fonts lack. Safe from any
// thread, as the font search it calls.

#include "bridge/commands.h"

namespace ombravel {

/** Answers the font file (and face) with its bytes, unless the interface names it as already known. */
void registerSystemFontCommands(CommandRouter& router);

}  // namespace ombravel
