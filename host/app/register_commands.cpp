/*
 * Passes one router to each feature's register function in turn, with just the services that
 * function takes. Groups share objects rather than copies: the store and tray commands get the
 * same state, windows and tray, and the app and update commands get the same quit handshake.
 */
#include "app/register_commands.h"

#include "activity/activity_commands.h"
#include "api/api_commands.h"
#include "app/app_commands.h"
#include "desktop/desktop_commands.h"
#include "desktop/dialog_commands.h"
#include "desktop/font_commands.h"
#include "desktop/keyboard_shortcut_commands.h"
#include "desktop/notification_commands.h"
#include "files/file_commands.h"
#include "store/store_commands.h"
#include "sync/sync_commands.h"
#include "tray/tray_commands.h"
#include "updates/update_commands.h"

namespace ombravel {

// The const covers the struct, not the objects its reference members name, so commands can still
// change those.
void registerCommands(CommandRouter& router, const CommandServices& services) {
  registerStoreCommands(router, services.state, services.windows, services.tray);
  registerFileCommands(router, services.state.dataDir);
  registerTrayCommands(router, services.state, services.windows, services.tray);
  registerAppCommands(router, services.windows, services.quit);
  registerDialogCommands(router, services.windows);
  registerSystemFontCommands(router);
  api::registerApiCommands(router, services.api, services.worker);
  activity::registerActivityCommands(router, services.activityLog, services.sampler);
  registerNotificationCommands(router, services.notifications);
  registerDesktopCommands(router, services.shortcut);
  // gnomeKeybindings goes on as it is, so it may be null here.
  registerKeyboardShortcutCommands(router, services.keyboardSettings, services.gnomeKeybindings, services.program);
  registerUpdateCommands(router, services.updater, services.worker, services.quit, services.relaunch);
  sync::registerSyncCommands(router, services.syncFolder, services.windows, services.worker);
}

}  // namespace ombravel
