/*
 * Turns GIO monitor events into one delayed callback on the main loop. A settings event makes the
 * SyncFolder reload and, if that changed anything, points the folder monitor at the new place; a
 * folder event counts unless it names this computer's own file. Both paths end in changedSoon(),
 * whose timer runs the callback.
 */
#include "sync/folder_watch.h"

namespace ombravel::sync {

namespace {

/** Short enough that a change is merged well within a second, long enough to take a burst as one. */
constexpr guint kSettleMs = 150;

GFileMonitor* monitor(const fs::path& path, bool folder) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileMonitor* monitor = folder ? g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr)
                                 : g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  return monitor;
}

void release(GFileMonitor*& monitor) {
  if (!monitor) return;
  g_file_monitor_cancel(monitor);
  g_object_unref(monitor);
  monitor = nullptr;
}

}  // namespace

FolderWatch::FolderWatch(SyncFolder& folder, std::function<void()> changed) : folder_(folder), changed_(std::move(changed)) {
  settingsMonitor_ = monitor(folder_.dataDir() / kSettingsFileName, false);
  if (settingsMonitor_) g_signal_connect(settingsMonitor_, "changed", G_CALLBACK(onSettingsEvent), this);
  watchFolder();
}

FolderWatch::~FolderWatch() {
  // The timer holds a bare `this`, so it must not outlive the object.
  if (pending_) g_source_remove(pending_);
  release(folderMonitor_);
  release(settingsMonitor_);
}

void FolderWatch::watchFolder() {
  release(folderMonitor_);
  const auto settings = folder_.settings();
  if (!settings) return;
  // The dot keeps ids apart: with device `ab`, the prefix `ab.` matches this computer's file but
  // not one starting with `ab1.`.
  ownPrefix_ = settings->device + ".";
  folderMonitor_ = monitor(settings->folder, true);
  if (folderMonitor_) g_signal_connect(folderMonitor_, "changed", G_CALLBACK(onFolderEvent), this);
}

void FolderWatch::onSettingsEvent(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
  auto* watch = static_cast<FolderWatch*>(self);
  if (!watch->folder_.reload()) return;
  watch->watchFolder();
  watch->changedSoon();
}

void FolderWatch::onFolderEvent(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer self) {
  auto* watch = static_cast<FolderWatch*>(self);
  if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED) return;  // the write's end follows
  // This computer's own writes are nothing new to it.
  gchar* name = g_file_get_basename(file);
  const bool own = name && g_str_has_prefix(name, watch->ownPrefix_.c_str());
  g_free(name);
  if (!own) watch->changedSoon();
}

void FolderWatch::changedSoon() {
  // The first event starts the wait and later ones don't extend it: events at 0, 40 and 120 ms
  // give one call at about 150.
  if (pending_) return;
  pending_ = g_timeout_add(kSettleMs, +[](gpointer self) -> gboolean {
    auto* watch = static_cast<FolderWatch*>(self);
    // Cleared before the call, so a change arriving during it starts a new timer and the
    // destructor doesn't remove a finished source.
    watch->pending_ = 0;
    watch->changed_();
    return G_SOURCE_REMOVE;
  }, this);
}

}  // namespace ombravel::sync
