/*
 * Presents the tray icon on the bus and passes the desktop's clicks back. start exports the
 * object, takes a bus name and watches for the watcher, which is sent that name whenever it
 * appears. After that hosts pull: changed mostly just signals that something is new, and property
 * then reads the current value from the owner's TrayLook, so the look has to be updated before
 * changed is called. In the other direction, call turns method calls into the owner's ItemEvents.
 */
#include "platform/linux/tray/status_notifier_item.h"

#include <unistd.h>

#include <string_view>

#include "lib/app_info.h"
#include "platform/linux/tray/dbus_object.h"
#include "platform/linux/tray/tray_images.h"
#include "platform/process.h"

namespace ombravel::platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// GDBus checks incoming calls against this description, so call can unpack its arguments without
// testing their types. What property returns must have the type declared here; a new property
// therefore needs both an entry here and a fitting branch there.
constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

// Wraps one square image in the array of width, height and bytes that IconPixmap is declared as.
// The bytes are copied into the variant, so the caller may pass a temporary vector, as property
// does.
GVariant* pixmaps(const std::vector<std::uint8_t>& argb) {
  GVariantBuilder images;
  g_variant_builder_init(&images, G_VARIANT_TYPE("a(iiay)"));
  g_variant_builder_add(&images, "(ii@ay)", kTrayImageSize, kTrayImageSize,
                        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  return g_variant_builder_end(&images);
}

// An empty array has no element to take its type from, so the type is given explicitly.
GVariant* noPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, const TrayLook& look, ItemEvents events)
    : bus_(bus), look_(look), events_(std::move(events)) {
  // Process 4321 gets org.kde.StatusNotifierItem-4321-1. The process id keeps running programs
  // apart; the last number is fixed, so a second item in the same process would ask for the same
  // name.
  serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  if (const auto program = programPath(); program.ok()) iconThemePath_ = iconThemeFolder(program.value()).string();
}

StatusNotifierItem::~StatusNotifierItem() {
  // An id stays 0 until start has set it, so an item that was never started, or whose export
  // failed, releases only what it holds. The watch and the export keep a raw pointer to this
  // object and must end before it does.
  if (watch_) g_bus_unwatch_name(watch_);
  if (owner_) g_bus_unown_name(owner_);
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
}

Status StatusNotifierItem::start() {
  const auto registration = exportObject(bus_, kItemPath, kItemXml, this);
  if (!registration.ok()) return Status::failure(registration.error());
  registration_ = registration.value();

  // Taken after the export, so that a host that sees the name finds an object to ask.
  owner_ = g_bus_own_name_on_connection(bus_, serviceName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                        nullptr, nullptr);
  watch_ = g_bus_watch_name_on_connection(
      bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection* bus, const char*, const char*, gpointer data) {
        auto* item = static_cast<StatusNotifierItem*>(data);
        // Set before watcherChanged runs, so a handler that asks watcherPresent gets the new
        // state.
        item->watcherPresent_ = true;
        // Repeated for each watcher that appears, because a restarted one does not know of earlier
        // registrations. No callback is given, so the reply is not looked at.
        g_dbus_connection_call(bus, kWatcherName, "/StatusNotifierWatcher", kWatcherName,
                               "RegisterStatusNotifierItem", g_variant_new("(s)", item->serviceName_.c_str()), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        item->events_.watcherChanged(true);
      },
      [](GDBusConnection*, const char*, gpointer data) {
        auto* item = static_cast<StatusNotifierItem*>(data);
        item->watcherPresent_ = false;
        item->events_.watcherChanged(false);
      },
      this, nullptr);
  // Success means the object is exported; the name and the watcher are reported later through the
  // main loop, so watcherPresent is still false here.
  return success();
}

void StatusNotifierItem::changed(LookChange change) {
  if (change.icon) signal("NewIcon", nullptr);
  if (change.title) {
    signal("NewTitle", nullptr);
    // Unlike the other signals this one carries its value, the label, followed by an empty guide.
    signal("XAyatanaNewLabel", g_variant_new("(ss)", look_.title.c_str(), ""));
  }
  if (change.tooltip) signal("NewToolTip", nullptr);
}

void StatusNotifierItem::signal(const char* name, GVariant* parameters) {
  // The null destination broadcasts the signal to whoever listens. Emitting takes over a floating
  // parameters variant, so changed does not release the one it builds.
  g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, name, parameters, nullptr);
}

// exportObject does not pass on the GError argument, so a null return could not say what went
// wrong; unmatched names get the empty string at the end instead. That fits only properties
// declared as "s".
GVariant* StatusNotifierItem::property(const char* name) {
  const std::string_view property(name);
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(std::string(kAppId).c_str());
  // An empty title falls back to the program's name here, while XAyatanaLabel below stays empty so
  // that no text appears beside the icon.
  if (property == "Title") return g_variant_new_string(look_.title.empty() ? "Ombravel" : look_.title.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  // Hosts that find the name draw the symbolic icon in their panel's colours; others the pixmap.
  if (property == "IconName") return g_variant_new_string(trayIconName(look_.icon).c_str());
  if (property == "IconThemePath") return g_variant_new_string(iconThemePath_.c_str());
  if (property == "IconPixmap") return pixmaps(trayImageArgb(look_.icon));
  if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return noPixmaps();
  // The four parts are icon name, images, title and text; the tooltip goes in as the title.
  if (property == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", noPixmaps(), look_.tooltip.c_str(), "");
  // False asks hosts to send Activate on a click instead of just opening the menu.
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // The menu is an object of its own at this path; LinuxTray exports it before starting the item.
  if (property == "Menu") return g_variant_new_object_path(DbusMenu::kPath);
  if (property == "XAyatanaLabel") return g_variant_new_string(look_.title.c_str());
  return g_variant_new_string("");  // the overlay and attention names and the label guide are unused
}

// Methods without a branch, SecondaryActivate and Scroll, have no effect but are still answered.
void StatusNotifierItem::call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::string_view name(method);
  if (name == "Activate") {
    gint32 x = 0, y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    events_.activate(x, y);
  } else if (name == "ContextMenu") {
    events_.contextMenu();
  } else if (name == "ProvideXdgActivationToken") {
    // "&s" lends a pointer into parameters, so it is not freed and is valid only as long as they
    // are; the event receives a std::string copy.
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    events_.activationToken(token);
  }
  // Reached on every path, as the caller would otherwise wait until its timeout. Null is an empty
  // reply, which suits methods declared without results; the call also gives up the invocation,
  // which must not be used afterwards.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace ombravel::platform
