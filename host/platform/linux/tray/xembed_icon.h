#pragma once
// The tray icon for older trays that embed icons (XEmbed), used while no StatusNotifierItem
// watcher exists, on X11 only. Main thread only.

#include <gtk/gtk.h>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/tray/status_notifier_item.h"
#include "platform/tray.h"

namespace ombravel::platform {

class XembedIcon {
 public:
  /** The look and the actions must outlive the icon. */
  XembedIcon(const TrayLook& look, const TrayActions& actions) : look_(look), actions_(actions) {}
  XembedIcon(const XembedIcon&) = delete;
  XembedIcon& operator=(const XembedIcon&) = delete;

  /** Shows or hides the icon; it is made the first time it is shown on an X11 display. */
  void setVisible(bool visible);
  void changed(LookChange change);
  /** Whether a tray shows the icon right now. */
  bool embedded() const;

 private:
  void create();

  const TrayLook& look_;
  const TrayActions& actions_;
  GObjectRef<GtkStatusIcon> icon_;
};

}  // namespace ombravel::platform
