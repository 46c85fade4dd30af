// Notifications through org.freedesktop.Notifications on the session bus, with a default
// action so that clicking one opens the main window.

#include "platform/notifications.h"

#include <gio/gio.h>

#include <mutex>
#include <set>

#include "base/app_info.h"
#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

// Shows desktop notifications and calls back when one of them is clicked. Sending does not wait:
// the server's reply arrives later on the main loop and brings the notification's id, which is
// remembered. A click comes as a separate signal carrying an id and an action, and counts only if
// the id was remembered. Without a session bus the object still exists, but shows nothing and
// reports that notifications are not allowed.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

class DbusNotifications final : public Notifications {
 public:
  DbusNotifications(GObjectRef<GDBusConnection> bus, std::function<void()> onClicked)
      : bus_(std::move(bus)), onClicked_(std::move(onClicked)) {
    if (bus_) {
      // No sender is named, so this also hears of clicks on other programs' notifications;
      // onAction sorts them out by id.
      subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), nullptr, kName, "ActionInvoked", kPath, nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, onAction, this, nullptr);
    }
  }
  ~DbusNotifications() override {
    // The subscription holds a bare pointer to this object, so it has to end before the members
    // go.
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }

  // True when a notification server answers within a second; the caller is blocked until then. The
  // answer's content is not looked at, so this tells nothing of the user's settings in the
  // desktop.
  bool allowed() override {
    if (!bus_) return false;
    GError* error = nullptr;
    const GVariantRef reply(g_dbus_connection_call_sync(bus_.get(), kName, kPath, kName, "GetServerInformation",
                                                        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error));
    g_clear_error(&error);
    return reply != nullptr;
  }

  void show(const std::string& title, const std::string& body) override {
    if (!bus_) return;
    // Pairs of action key and label, ended by null; the key "default" is what onAction compares
    // with.
    const char* actions[] = {"default", "Open Ombravel", nullptr};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(kAppId).c_str()));
    // The 0 asks for a new notification instead of replacing one, and the -1 before the reply type
    // leaves its duration to the server. g_variant_new copies the strings and uses up the hints
    // builder, so nothing here needs to outlive the call.
    g_dbus_connection_call(bus_.get(), kName, kPath, kName, "Notify",
                           g_variant_new("(susss^asa{sv}i)", std::string(kAppName).c_str(), 0u, "", title.c_str(),
                                         body.c_str(), actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, onShown, this);
  }

 private:
  static void onShown(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const GVariantRef reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
    g_clear_error(&error);
    // A failed send leaves no id behind, and is otherwise passed over silently.
    if (!reply) return;
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    static_cast<DbusNotifications*>(data)->shown_.insert(id);
  }

  static void onAction(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                       gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const char* action = nullptr;
    // With & the action is borrowed from the parameters, so it is not freed and is good only
    // during this call.
    g_variant_get(parameters, "(u&s)", &id, &action);
    auto* self = static_cast<DbusNotifications*>(data);
    if (self->shown_.contains(id) && std::string_view(action) == "default") self->onClicked_();
  }

  GObjectRef<GDBusConnection> bus_;
  std::function<void()> onClicked_;
  guint subscription_ = 0;
  std::set<guint32> shown_;  // only the program's own notifications open its window
};

}  // namespace

std::unique_ptr<Notifications> Notifications::create(std::function<void()> onClicked) {
  GError* error = nullptr;
  GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  // A failure leaves the bus null, which the methods above check for.
  g_clear_error(&error);
  return std::make_unique<DbusNotifications>(std::move(bus), std::move(onClicked));
}

}  // namespace ombravel::platform
