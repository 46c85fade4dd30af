#pragma once
// Every command the interface can run, registered at start-up in one place, before the first
// dispatch. Main thread.

#include <atomic>
#include <string>

#include "activity/activity_log.h"
#include "api/api_service.h"
#include "app/app_state.h"
#include "app/quit.h"
#include "bridge/commands.h"
#include "desktop/desktop_keybinding.h"
#include "platform/activity_sampler.h"
#include "platform/global_shortcut.h"
#include "platform/gnome_keybindings.h"
#include "platform/linux/windows.h"
#include "platform/notifications.h"
#include "platform/tray.h"
#include "sync/sync_folder.h"
#include "updates/updates.h"

namespace ombravel {

/** What the commands use; all of it outlives the router's last dispatch. */
struct CommandServices {
  AppState& state;
  platform::GtkShell& windows;
  QuitHandshake& quit;
  platform::Tray& tray;
  api::ApiService& api;
  /** Runs the slow commands; it must outlive every dispatch. */
  CommandWorker& worker;
  activity::ActivityLog& activityLog;
  platform::ActivitySampler& sampler;
  platform::Notifications& notifications;
  platform::GlobalShortcut& shortcut;
  KeyboardSettingsDesktop keyboardSettings;
  /** Null when GNOME's settings are not installed. */
  platform::GnomeKeybindings* gnomeKeybindings;
  /** This program's path, for the desktop's keyboard settings. */
  std::string program;
  Updater& updater;
  /** Set by relaunch: the program starts again once it has quit. */
  std::atomic<bool>& relaunch;
  sync::SyncFolder& syncFolder;
};

void registerCommands(CommandRouter& router, const CommandServices& services);

}  // namespace ombravel
