#pragma once
// The tray icon as a freedesktop StatusNotifierItem on the session bus, registered with the
// StatusNotifierWatcher whenever one appears. Main thread only.

#include <gio/gio.h>

#include <functional>
#include <string>

#include "lib/result.h"
#include "lib/tray_status.h"
#include "platform/linux/tray/tray_menu.h"

namespace ombravel::platform {

/** What the icon shows right now. */
struct TrayLook {
  TrayIcon icon = TrayIcon::Idle;
  std::string title;  // beside the icon; empty for none
  std::string tooltip = "Ombravel";
};

/** Which parts of the look changed. */
struct LookChange {
  bool icon = false;
  bool title = false;
  bool tooltip = false;
};

struct ItemEvents {
  std::function<void(int x, int y)> activate;
  std::function<void()> contextMenu;
  /** The host's token for the window the next activation shows. */
  std::function<void(const std::string& token)> activationToken;
  /** A watcher appeared (true) or vanished (false); false also when none exists at start. */
  std::function<void(bool present)> watcherChanged;
};

class StatusNotifierItem {
 public:
  /** The bus and the look must outlive the item. */
  StatusNotifierItem(GDBusConnection* bus, const TrayLook& look, ItemEvents events);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  /** Exports the item, takes its bus name and starts watching for a watcher. */
  Status start();
  /** Tells the watcher's host what changed in the look. */
  void changed(LookChange change);
  bool watcherPresent() const { return watcherPresent_; }

  /** Answer the bus: a property read and a method call. */
  GVariant* property(const char* name);
  void call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);

 private:
  void signal(const char* name, GVariant* parameters);

  GDBusConnection* bus_;
  const TrayLook& look_;
  ItemEvents events_;
  std::string serviceName_;
  std::string iconThemePath_;  // empty when the program's own path is unknown
  guint registration_ = 0;
  guint owner_ = 0;
  guint watch_ = 0;
  bool watcherPresent_ = false;
};

}  // namespace ombravel::platform
