// The tray icon on Linux desktops: a StatusNotifierItem on the session bus with its menu
// exported as com.canonical.dbusmenu (what current panels ask for), registered with the
// StatusNotifierWatcher whenever one appears; while none exists, an XEmbed status icon
// serves older trays.

// GtkStatusIcon is deprecated, and it is exactly the XEmbed icon that older trays need.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <string>

#include "lib/app_info.h"
#include "platform/linux/tray_images.h"
#include "platform/tray.h"

namespace ombravel::platform {

namespace {

// Shows one tray icon and its menu through whichever of two systems the desktop offers.
// Tray::create connects to the session bus; start() exports the item and menu objects, claims a
// bus name and then watches for the watcher, whose coming and going switches between the bus item
// and a GtkStatusIcon. New looks pass through show(), which queues apply() on the main loop;
// apply() stores them in the tray's fields and signals hosts, which read them back through
// itemProperty(). Clicks from either system end in the TrayActions callbacks, menu clicks by way
// of menuClicked().
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// GDBus lets through only what this XML lists, so itemMethod() and itemProperty() see no other
// names. The types are binding: a property must be answered with the type declared here.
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
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

constexpr const char* kMenuXml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)xml";

/** The menu: identifiers 1 to 4 under the root 0. */
struct MenuItem {
  int id;
  const char* label;  // null for the separator
};
// The ids are matched by number in menuClicked(), so a renumbered or added entry needs a change
// there too. Both the exported menu and the GTK menu are built from this table, in this order.
constexpr MenuItem kMenu[] = {{1, "Show Timer"}, {2, "Open Ombravel"}, {3, nullptr}, {4, "Quit Ombravel"}};

// Returns a floating dictionary that the caller hands to a container or sinks. A null label makes
// a separator: id 3 yields only its type, while id 1 yields the label "Show Timer", enabled and
// visible.
GVariant* menuItemProperties(const MenuItem& item) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  if (item.label) {
    g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(item.label));
    g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
  } else {
    g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
  }
  return g_variant_builder_end(&properties);
}

GVariant* noChildren() { return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0); }

/** The whole menu from the root (0), or one item when asked for it. */
GVariant* menuLayout(int parent) {
  // The entries are leaves, so a request for 2 returns 2, its properties and no children. Ids not
  // in the table, 0 among them, fall through to the full menu.
  for (const auto& item : kMenu) {
    if (item.id == parent) return g_variant_new("(i@a{sv}@av)", item.id, menuItemProperties(item), noChildren());
  }
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  for (const auto& item : kMenu) {
    g_variant_builder_add(&children, "v", g_variant_new("(i@a{sv}@av)", item.id, menuItemProperties(item), noChildren()));
  }
  GVariantBuilder root;
  g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
  // The builders are passed by address; g_variant_new ends them and takes their contents, so they
  // need no separate end or clear.
  return g_variant_new("(ia{sv}av)", 0, &root, &children);
}

// Packs a single square image as a list of (width, height, bytes). The bytes are copied into the
// variant, so itemProperty() can pass a temporary vector.
GVariant* pixmaps(const std::vector<std::uint8_t>& argb) {
  GVariantBuilder images;
  g_variant_builder_init(&images, G_VARIANT_TYPE("a(iiay)"));
  g_variant_builder_add(&images, "(ii@ay)", kTrayImageSize, kTrayImageSize,
                        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  return g_variant_builder_end(&images);
}

GVariant* noPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Keeps the current look in one place for both systems: bus reads and the status icon are filled
// from the same fields. GLib callbacks hold the object's address, so it must stay where it was
// created.
class LinuxTray final : public Tray {
 public:
  LinuxTray(GDBusConnection* bus, TrayActions actions) : bus_(bus), actions_(std::move(actions)) {
    // Process 4321 asks for org.kde.StatusNotifierItem-4321-1, which keeps running instances
    // apart. The suffix is fixed, so this allows for one tray per process.
    serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  }

  ~LinuxTray() override {
    if (watch_) g_bus_unwatch_name(watch_);
    if (owner_) g_bus_unown_name(owner_);
    if (statusIcon_) g_object_unref(statusIcon_);
    g_object_unref(bus_);
  }

  Status start();

  // Copies the view to the heap because the caller's reference may be gone when the main loop runs
  // the callback. The destroy function frees the copy once the source is removed.
  void show(const TrayView& view, bool imageChanged) override {
    struct Update {
      LinuxTray* tray;
      TrayView view;
      bool imageChanged;
    };
    // Always queued, never run in place, so updates reach the desktop in the order they were made.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto* update = static_cast<Update*>(data);
          update->tray->apply(update->view, update->imageChanged);
          return G_SOURCE_REMOVE;
        },
        new Update{this, view, imageChanged}, [](gpointer data) { delete static_cast<Update*>(data); });
  }

  bool shown() const override {
    // A status icon counts only when a tray has embedded it, since creating one succeeds even
    // where no tray exists. With a watcher present the item counts as shown without waiting for
    // the registration's reply.
    return watcherPresent_ || (statusIcon_ && gtk_status_icon_is_embedded(statusIcon_));
  }

 private:
  void emitItemSignal(const char* name, GVariant* parameters) {
    g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, name, parameters, nullptr);
  }

  GVariant* itemProperty(const char* name);
  GVariant* menuProperty(const char* name);
  void itemMethod(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  void menuMethod(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  void menuClicked(int id);
  void showContextMenu();
  void apply(const TrayView& view, bool imageChanged);
  void registerWithWatcher();
  void useStatusIcon(bool use);

  GDBusConnection* bus_;
  TrayActions actions_;
  std::string serviceName_;
  guint owner_ = 0;
  guint watch_ = 0;
  bool watcherPresent_ = false;
  // Null until the first time no watcher is present; afterwards kept and only hidden or shown.
  GtkStatusIcon* statusIcon_ = nullptr;
  // The look last applied. Hosts may read it before the first show(), so the defaults must be
  // presentable.
  TrayIcon icon_ = TrayIcon::Idle;
  std::string title_;
  std::string tooltip_ = "Ombravel";
};

// Answers a host's read from the stored look, building a new variant of the type the XML declares.
GVariant* LinuxTray::itemProperty(const char* name) {
  const std::string_view property(name);
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(std::string(kAppId).c_str());
  // An empty title still names the application here, while XAyatanaLabel below stays empty so that
  // no text appears beside the icon.
  if (property == "Title") return g_variant_new_string(title_.empty() ? "Ombravel" : title_.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconPixmap") return pixmaps(trayImageArgb(icon_));
  if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return noPixmaps();
  if (property == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", noPixmaps(), tooltip_.c_str(), "");
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(kMenuPath);
  if (property == "XAyatanaLabel") return g_variant_new_string(title_.c_str());
  return g_variant_new_string("");  // the icon names and the label guide are unused
}

void LinuxTray::itemMethod(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::string_view name(method);
  if (name == "Activate") {
    gint32 x = 0, y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // The host gives a point, not the icon's bounds, so the rectangle has no size: a click at 900,
    // 12 becomes {900, 12, 0, 0}.
    actions_.leftClick(ScreenRect{x, y, 0, 0});
  } else if (name == "ContextMenu") {
    showContextMenu();
  }
  // SecondaryActivate and Scroll also end here without doing anything; without a reply the host
  // would wait for its timeout.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Runs on the main loop from show(). Each part is stored first and signalled afterwards, because
// NewIcon, NewTitle and NewToolTip carry no value and hosts react by reading the property.
void LinuxTray::apply(const TrayView& view, bool imageChanged) {
  // The icon relies on the caller's flag rather than a comparison: with imageChanged false, a
  // different view.icon is ignored.
  if (imageChanged) {
    icon_ = view.icon;
    emitItemSignal("NewIcon", nullptr);
    if (statusIcon_) {
      GdkPixbuf* pixbuf = trayImagePixbuf(icon_);
      gtk_status_icon_set_from_pixbuf(statusIcon_, pixbuf);
      g_object_unref(pixbuf);
    }
  }
  // No title and an empty title are the same here, so going from one to the other signals nothing.
  const std::string title = view.title.value_or("");
  if (title != title_) {
    title_ = title;
    emitItemSignal("NewTitle", nullptr);
    emitItemSignal("XAyatanaNewLabel", g_variant_new("(ss)", title_.c_str(), ""));
    if (statusIcon_) gtk_status_icon_set_title(statusIcon_, title_.c_str());
  }
  if (view.tooltip != tooltip_) {
    tooltip_ = view.tooltip;
    emitItemSignal("NewToolTip", nullptr);
    if (statusIcon_) gtk_status_icon_set_tooltip_text(statusIcon_, tooltip_.c_str());
  }
}

/** Hosts without menu support ask the item to show its own menu. */
void LinuxTray::showContextMenu() {
  // Built anew for each request, and also opened by the status icon's popup-menu signal.
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : kMenu) {
    GtkWidget* widget = item.label ? gtk_menu_item_new_with_label(item.label) : gtk_separator_menu_item_new();
    if (item.label) {
      // The handler below captures nothing, so the id rides on the widget and the tray comes as
      // user data.
      g_object_set_data(G_OBJECT(widget), "ombravel-id", GINT_TO_POINTER(item.id));
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* clicked, gpointer tray) {
                         static_cast<LinuxTray*>(tray)->menuClicked(
                             GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "ombravel-id")));
                       }),
                       this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     // Deactivation comes before the chosen entry's activate signal, so destroying
                     // the menu right here would lose the click. The idle callback runs after GTK
                     // has finished with it.
                     g_idle_add(+[](gpointer widget) {
                       gtk_widget_destroy(GTK_WIDGET(widget));
                       return G_SOURCE_REMOVE;
                     }, shell);
                   }),
                   nullptr);
  gtk_widget_show_all(menu);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
}

GVariant* LinuxTray::menuProperty(const char* name) {
  const std::string_view property(name);
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  if (property == "Status") return g_variant_new_string("normal");
  return g_variant_new_strv(nullptr, 0);  // IconThemePath
}

// The shared end point of the exported menu and the GTK menu. The separator's 3 and unknown ids
// sent by a host do nothing.
void LinuxTray::menuClicked(int id) {
  if (id == 1) actions_.showTimer();
  if (id == 2) actions_.openMain();
  if (id == 4) actions_.quit();
}

// Returns a pointer into the constant table, or null for an unknown id and for the root 0, which
// has no entry.
const MenuItem* findItem(int id) {
  for (const auto& item : kMenu) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// Each branch must answer the invocation exactly once, as the answer also releases it. GDBus has
// already checked the arguments against the XML, so the unpacking formats below can assume the
// types.
void LinuxTray::menuMethod(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::string_view name(method);
  if (name == "GetLayout") {
    gint32 parent = 0;
    // The depth and the property filter are skipped: the reply holds full properties, and the menu
    // is only one level deep. Its revision stays 1 because the table is constant.
    g_variant_get(parameters, "(ii@as)", &parent, nullptr, nullptr);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, menuLayout(parent)));
  } else if (name == "GetGroupProperties") {
    GVariantIter* ids = nullptr;
    g_variant_get(parameters, "(aias)", &ids, nullptr);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    while (g_variant_iter_next(ids, "i", &id)) {
      // Ids without an entry are left out instead of failing the whole call: asked for 1 and 9,
      // the reply holds only 1.
      if (const MenuItem* item = findItem(id)) g_variant_builder_add(&result, "(i@a{sv})", id, menuItemProperties(*item));
    }
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    const MenuItem* item = findItem(id);
    GVariant* properties = item ? g_variant_ref_sink(menuItemProperties(*item)) : nullptr;
    GVariant* value = properties ? g_variant_lookup_value(properties, property, nullptr) : nullptr;
    if (properties) g_variant_unref(properties);
    if (!value) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "unknown property");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  } else if (name == "Event") {
    gint32 id = 0;
    const char* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    // Hosts also report events such as hovering; those are acknowledged without effect.
    if (std::string_view(event) == "clicked") menuClicked(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    gint32 id = 0;
    const char* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (std::string_view(event) == "clicked") menuClicked(id);
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else if (name == "AboutToShow") {
    // The menu does not change at run time, so the host's copy needs no refresh.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else {  // AboutToShowGroup
    GVariant* none = g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", none,
                                                                    g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  }
}

// Called at each appearance of the watcher, because a restarted one does not know the item. The
// call does not wait and its reply is dropped, which keeps the main loop free.
void LinuxTray::registerWithWatcher() {
  g_dbus_connection_call(bus_, kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", serviceName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         nullptr, nullptr);
}

// Creates the icon on first need, filled from the current look, and afterwards only toggles its
// visibility, so the signals are connected once. Asking to hide an icon that was never made does
// nothing.
void LinuxTray::useStatusIcon(bool use) {
  if (use && !statusIcon_) {
    GdkPixbuf* pixbuf = trayImagePixbuf(icon_);
    statusIcon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    gtk_status_icon_set_tooltip_text(statusIcon_, tooltip_.c_str());
    gtk_status_icon_set_title(statusIcon_, title_.c_str());
    g_signal_connect(statusIcon_, "activate", G_CALLBACK(+[](GtkStatusIcon* icon, gpointer tray) {
                       GdkRectangle area{};
                       // The geometry can be unknown, and then leftClick gets no rectangle. When
                       // known, it has the icon's real size, unlike the bare point from the bus.
                       const bool placed = gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr);
                       static_cast<LinuxTray*>(tray)->actions_.leftClick(
                           placed ? std::optional(ScreenRect{area.x, area.y, area.width, area.height}) : std::nullopt);
                     }),
                     this);
    g_signal_connect(statusIcon_, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer tray) {
                       static_cast<LinuxTray*>(tray)->showContextMenu();
                     }),
                     this);
  }
  if (statusIcon_) {
    gtk_status_icon_set_visible(statusIcon_, use);
  }
}

// The order matters: the objects are exported before the name is claimed and the watch begins, so
// a host that hears of the item finds it ready to answer.
Status LinuxTray::start() {
  static const GDBusInterfaceVTable itemVtable = {
      [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer tray) {
        static_cast<LinuxTray*>(tray)->itemMethod(method, parameters, invocation);
      },
      [](GDBusConnection*, const char*, const char*, const char*, const char* property, GError**, gpointer tray) {
        return static_cast<LinuxTray*>(tray)->itemProperty(property);
      },
      nullptr, {}};
  static const GDBusInterfaceVTable menuVtable = {
      [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer tray) {
        static_cast<LinuxTray*>(tray)->menuMethod(method, parameters, invocation);
      },
      [](GDBusConnection*, const char*, const char*, const char*, const char* property, GError**, gpointer tray) {
        return static_cast<LinuxTray*>(tray)->menuProperty(property);
      },
      nullptr, {}};

  for (const auto& [path, xml, vtable] : {std::tuple{kItemPath, kItemXml, &itemVtable},
                                          std::tuple{kMenuPath, kMenuXml, &menuVtable}}) {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
    // Only the first interface of each XML is registered. A parse failure and a registration
    // failure both end as id 0, with the reason in error.
    const guint id = node ? g_dbus_connection_register_object(bus_, path, node->interfaces[0], vtable, this, nullptr,
                                                              &error)
                          : 0;
    if (node) g_dbus_node_info_unref(node);
    if (id == 0) {
      std::string text = error ? error->message : "cannot export the tray icon";
      if (error) g_error_free(error);
      return Status::failure(text);
    }
  }

  owner_ = g_bus_own_name_on_connection(bus_, serviceName_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                        nullptr, nullptr);
  // GLib runs one of the two handlers soon after this even without a change, so a desktop with no
  // watcher gets its status icon through the second one.
  watch_ = g_bus_watch_name_on_connection(
      bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer data) {
        auto* tray = static_cast<LinuxTray*>(data);
        tray->watcherPresent_ = true;
        // Hidden before registering so that the two icons do not show side by side.
        tray->useStatusIcon(false);
        tray->registerWithWatcher();
      },
      [](GDBusConnection*, const char*, gpointer data) {
        auto* tray = static_cast<LinuxTray*>(data);
        tray->watcherPresent_ = false;
        tray->useStatusIcon(true);
      },
      this, nullptr);
  return success();
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(TrayActions actions) {
  GError* error = nullptr;
  // Blocks until connected. GLib shares one session connection within the process, and the
  // reference gained here is handed to the tray, which releases it in its destructor.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    // Without a session bus there is no tray at all: the status icon is not tried, as only the
    // watch set up in start() brings it in.
    std::string text = std::string("no session bus for the tray icon: ") + error->message;
    g_error_free(error);
    return Result<std::unique_ptr<Tray>>::failure(text);
  }
  auto tray = std::make_unique<LinuxTray>(bus, std::move(actions));
  const auto started = tray->start();
  if (!started.ok()) return Result<std::unique_ptr<Tray>>::failure(started.error());
  return Result<std::unique_ptr<Tray>>(std::move(tray));
}

}  // namespace ombravel::platform
