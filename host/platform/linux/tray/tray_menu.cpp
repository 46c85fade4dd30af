/*
 * Keeps one fixed menu table and offers it in two ways: as a D-Bus object that a panel reads and
 * draws, and as a GTK menu popped up at the pointer. A panel fetches the layout or the properties
 * through call(), which builds them from the table, and reports clicks with Event or EventGroup.
 * Clicks from both menus end in chosen(), which runs the matching action. The table is constant,
 * so the revision stays the same and no update signal is sent from here.
 */
#include "platform/linux/tray/tray_menu.h"

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/tray/dbus_object.h"
#include "platform/main_thread.h"

namespace ombravel::platform {

namespace {

// The g_variant_get and g_variant_new format strings below are written against these argument
// types, so a signature changed here needs the same change there. A method added here also needs
// its own branch in call(), whose last else answers with the two empty lists of AboutToShowGroup.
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
// The array order is the display order. The numbers are repeated in chosen(), so renumbering an
// item here without changing it there would run the wrong action or none.
constexpr MenuItem kMenu[] = {{1, "Show Timer"}, {2, "Open Ombravel"}, {3, nullptr}, {4, "Quit Ombravel"}};

// The result points into the constant table, so it stays valid after the call. The root 0 is not
// in the table and gives null, like an unknown number.
const MenuItem* findItem(int id) {
  for (const auto& item : kMenu) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// The separator's 3 and numbers outside the table match no line, so a click reported for them does
// nothing.
void chosen(const TrayActions& actions, int id) {
  if (id == 1) actions.showTimer();
  if (id == 2) actions.openMain();
  if (id == 4) actions.quit();
}

// Returns a floating reference: a caller either hands it to a builder through an "@a{sv}" format,
// which takes it over, or sinks it itself, as itemProperty() does.
GVariant* itemProperties(const MenuItem& item) {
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
GVariant* noIds() { return g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0); }

/** The whole menu from the root (0), or one item when asked for it. */
GVariant* layout(int parent) {
  // The root is not in kMenu, so parent 0 falls through to the full menu below, while parent 2
  // returns just "Open Ombravel" with an empty child list.
  if (const MenuItem* item = findItem(parent)) {
    return g_variant_new("(i@a{sv}@av)", item->id, itemProperties(*item), noChildren());
  }
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  for (const auto& item : kMenu) {
    // The child list has type "av", so each item is wrapped in a variant of its own instead of
    // being added as a bare structure.
    g_variant_builder_add(&children, "v", g_variant_new("(i@a{sv}@av)", item.id, itemProperties(item), noChildren()));
  }
  GVariantBuilder root;
  g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
  // For these two container formats g_variant_new takes the builders by address and ends them, so
  // neither needs g_variant_builder_end or a clear.
  return g_variant_new("(ia{sv}av)", 0, &root, &children);
}

// The requested property names are skipped, and each known item is answered with its full set.
// Numbers outside the table are left out: a request for 1 and 9 returns one entry, for 1.
GVariant* groupProperties(GVariant* parameters) {
  GVariantIter* rawIds = nullptr;
  g_variant_get(parameters, "(aias)", &rawIds, nullptr);
  // g_variant_get allocates the iterator for the caller, and this owner frees it on return.
  const GVariantIterRef ids(rawIds);
  GVariantBuilder result;
  g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
  gint32 id = 0;
  while (g_variant_iter_next(ids.get(), "i", &id)) {
    if (const MenuItem* item = findItem(id)) g_variant_builder_add(&result, "(i@a{sv})", id, itemProperties(*item));
  }
  return g_variant_new("(a(ia{sv}))", &result);
}

/** One property of one item (a reference of the caller's), or null when there is no such item or property. */
GVariant* itemProperty(GVariant* parameters) {
  gint32 id = 0;
  const char* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  const MenuItem* item = findItem(id);
  if (!item) return nullptr;
  // The lookup does not consume the dictionary, so its floating reference is sunk and owned here.
  // The value found carries a reference of its own and outlives it.
  const GVariantRef properties(g_variant_ref_sink(itemProperties(*item)));
  return g_variant_lookup_value(properties.get(), name, nullptr);
}

// Handles the events in the order they were sent and ignores kinds other than "clicked". The "&s"
// format borrows the event name from the parameters, so it is not freed.
void clickedGroup(const TrayActions& actions, GVariant* parameters) {
  GVariantIter* rawEvents = nullptr;
  g_variant_get(parameters, "(a(isvu))", &rawEvents);
  const GVariantIterRef events(rawEvents);
  gint32 id = 0;
  const char* event = nullptr;
  while (g_variant_iter_next(events.get(), "(i&svu)", &id, &event, nullptr, nullptr)) {
    if (std::string_view(event) == "clicked") chosen(actions, id);
  }
}

}  // namespace

// A registration of 0 means the export did not happen or failed; bus_ is then still null and there
// is nothing to withdraw.
DbusMenu::~DbusMenu() {
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
}

// The bus side is given this object's address. Both members are set only after success, so a
// failed export leaves the destructor with nothing to do.
Status DbusMenu::exportOn(GDBusConnection* bus) {
  const auto registration = exportObject(bus, kPath, kMenuXml, this);
  if (!registration.ok()) return Status::failure(registration.error());
  registration_ = registration.value();
  bus_ = bus;
  return success();
}

GVariant* DbusMenu::property(const char* name) {
  const std::string_view property(name);
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  if (property == "Status") return g_variant_new_string("normal");
  // The explicit length 0 is what permits the null pointer; a length of -1 would make GLib walk
  // the array looking for its end.
  return g_variant_new_strv(nullptr, 0);  // IconThemePath
}

// Each branch must answer the invocation exactly once, because the return functions take it over
// and the caller waits for a reply.
void DbusMenu::call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::string_view name(method);
  if (name == "GetLayout") {
    gint32 parent = 0;
    // Depth and property names are skipped: the menu is one level deep and goes out with its full
    // properties.
    g_variant_get(parameters, "(ii@as)", &parent, nullptr, nullptr);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, layout(parent)));
  } else if (name == "GetGroupProperties") {
    g_dbus_method_invocation_return_value(invocation, groupProperties(parameters));
  } else if (name == "GetProperty") {
    if (const GVariantRef value{itemProperty(parameters)}) {
      // The new tuple takes its own reference to the value, so the one held in this condition can
      // be released afterwards.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "unknown property");
    }
  } else if (name == "Event") {
    gint32 id = 0;
    const char* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (std::string_view(event) == "clicked") chosen(actions_, id);
    // Event has no output arguments, so null sends an empty reply; events other than clicks are
    // acknowledged in the same way.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "EventGroup") {
    clickedGroup(actions_, parameters);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", noIds()));
  } else if (name == "AboutToShow") {
    // FALSE tells the panel that the layout it already holds is still current.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else {  // AboutToShowGroup
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", noIds(), noIds()));
  }
}

void popUpTrayMenu(const TrayActions& actions) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : kMenu) {
    GtkWidget* widget = item.label ? gtk_menu_item_new_with_label(item.label) : gtk_separator_menu_item_new();
    if (item.label) {
      // The handler below has no captures, as a C callback requires, so the item's number travels
      // on the widget and the actions travel as the signal's data pointer.
      g_object_set_data(G_OBJECT(widget), "ombravel-id", GINT_TO_POINTER(item.id));
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* clicked, gpointer data) {
                         chosen(*static_cast<const TrayActions*>(data),
                                GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "ombravel-id")));
                       }),
                       const_cast<TrayActions*>(&actions));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  // The menu is destroyed once closed, after the click it may be delivering.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     // GTK emits "deactivate" before the chosen item's "activate", whose handler
                     // reads its number from a widget inside this menu. Destroying the menu here
                     // directly would take that widget away first.
                     postToMainThread([widget = GTK_WIDGET(shell)] { gtk_widget_destroy(widget); });
                   }),
                   nullptr);
  gtk_widget_show_all(menu);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
}

}  // namespace ombravel::platform
