#pragma once
// The global shortcut through the XDG desktop portal's GlobalShortcuts, for desktops where
// programs cannot grab keys themselves (Wayland). Made, used and destroyed on the main thread.

#include <functional>
#include <memory>

#include "platform/global_shortcut.h"

namespace ombravel::platform {

/**
 * Binds Ctrl+Alt+Shift+T through the portal, started on demand; enabling reports kNoGlobalShortcuts
 * where no portal offers it, and kChooseShortcutKey where the desktop bound it without a key (KDE).
 */
std::unique_ptr<GlobalShortcut> makePortalShortcut(std::function<void()> pressed);

}  // namespace ombravel::platform
