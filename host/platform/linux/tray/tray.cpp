// The tray icon on Linux desktops: a StatusNotifierItem with its menu exported as
// com.canonical.dbusmenu (what current panels ask for) and, while no watcher exists, an
// XEmbed status icon for older trays.

#include "platform/tray.h"

#include <gio/gio.h>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/tray/status_notifier_item.h"
#include "platform/linux/tray/tray_menu.h"
#include "platform/linux/tray/xembed_icon.h"
#include "platform/main_thread.h"

namespace ombravel::platform {

namespace {

class LinuxTray final : public Tray {
 public:
  LinuxTray(GObjectRef<GDBusConnection> bus, TrayActions actions)
      : bus_(std::move(bus)),
        actions_(std::move(actions)),
        menu_(actions_),
        item_(bus_.get(), look_,
              {.activate = [this](int x, int y) { actions_.leftClick(ScreenRect{x, y, 0, 0}); },
               .contextMenu = [this] { popUpTrayMenu(actions_); },
               .activationToken = [this](const std::string& token) { actions_.activationToken(token); },
               .watcherChanged = [this](bool present) { xembed_.setVisible(!present); }}),
        xembed_(look_, actions_) {}

  Status start() {
    const auto exported = menu_.exportOn(bus_.get());
    return exported.ok() ? item_.start() : exported;
  }

  void show(const TrayView& view, bool imageChanged) override {
    // Always queued, never run in place, so updates reach the desktop in the order they were made.
    postToMainThread([this, view, imageChanged] { apply(view, imageChanged); });
  }

  bool shown() const override { return item_.watcherPresent() || xembed_.embedded(); }

 private:
  void apply(const TrayView& view, bool imageChanged) {
    LookChange change;
    if (imageChanged) {
      look_.icon = view.icon;
      change.icon = true;
    }
    const std::string title = view.title.value_or("");
    if (title != look_.title) {
      look_.title = title;
      change.title = true;
    }
    if (view.tooltip != look_.tooltip) {
      look_.tooltip = view.tooltip;
      change.tooltip = true;
    }
    item_.changed(change);
    xembed_.changed(change);
  }

  // Declared in the order they depend on each other; destroyed in reverse.
  GObjectRef<GDBusConnection> bus_;
  TrayActions actions_;
  TrayLook look_;
  DbusMenu menu_;
  StatusNotifierItem item_;
  XembedIcon xembed_;
};

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(TrayActions actions) {
  GError* error = nullptr;
  GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  const GErrorRef failure(error);
  if (!bus) return Result<std::unique_ptr<Tray>>::failure(std::string("no session bus for the tray icon: ") + failure->message);
  auto tray = std::make_unique<LinuxTray>(std::move(bus), std::move(actions));
  const auto started = tray->start();
  if (!started.ok()) return Result<std::unique_ptr<Tray>>::failure(started.error());
  return Result<std::unique_ptr<Tray>>(std::move(tray));
}

}  // namespace ombravel::platform
