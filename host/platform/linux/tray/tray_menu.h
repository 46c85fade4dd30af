#pragma once
// The tray's menu ("Show Timer", "Open Ombravel", "Quit Ombravel"): exported on the
// session bus as com.canonical.dbusmenu for panels that draw it themselves, and shown as a
// GTK menu for trays that ask the icon to show its own. Main thread only.

#include <gio/gio.h>

#include "base/result.h"
#include "platform/tray.h"

namespace ombravel::platform {

class DbusMenu {
 public:
  static constexpr const char* kPath = "/MenuBar";

  /** The actions must outlive the menu. */
  explicit DbusMenu(const TrayActions& actions) : actions_(actions) {}
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  /** Exports the menu at kPath; the bus must outlive the menu. */
  Status exportOn(GDBusConnection* bus);

  /** Answer the bus: a property read and a method call. */
  GVariant* property(const char* name);
  void call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);

 private:

  const TrayActions& actions_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
};

/** Shows the menu at the pointer; the actions must outlive the tray. */
void popUpTrayMenu(const TrayActions& actions);

}  // namespace ombravel::platform
