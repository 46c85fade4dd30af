#pragma once
// Watches this computer's sync settings and the sync folder (GIO file monitors, so nothing
// polls while nothing changes) and says so shortly after either changes. A setup or stop
// from a terminal is seen through the settings file: the folder is watched anew.
//
// Threads: created, used and destroyed on the main thread; `changed` runs there.

#include <functional>
#include <string>

#include <gio/gio.h>

#include "sync/sync_folder.h"

namespace ombravel::sync {

class FolderWatch {
 public:
  FolderWatch(SyncFolder& folder, std::function<void()> changed);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  static void onSettingsEvent(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self);
  static void onFolderEvent(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer self);
  void watchFolder();
  /** Changes come in bursts (a temporary file, then its rename): one call after the burst. */
  void changedSoon();

  SyncFolder& folder_;
  std::function<void()> changed_;
  GFileMonitor* settingsMonitor_ = nullptr;
  GFileMonitor* folderMonitor_ = nullptr;
  std::string ownPrefix_;
  guint pending_ = 0;
};

}  // namespace ombravel::sync
