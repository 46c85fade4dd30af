/*
 * Turns introspection XML into an object registered on the bus and, when that fails, names the
 * object's path together with GLib's reason.
 */
#include "platform/linux/tray/dbus_object.h"

#include <string>

#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

Result<guint> exportInterface(GDBusConnection* bus, const char* path, const char* xml,
                              const GDBusInterfaceVTable& vtable, gpointer owner) {
  GError* error = nullptr;
  const GDBusNodeInfoRef node(g_dbus_node_info_new_for_xml(xml, &error));
  // Id 0 stands for a failed parse as well as a failed registration.
  const guint id =
      node ? g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, owner, nullptr, &error) : 0;
  const GErrorRef failure(error);
  if (id == 0) return Result<guint>::failure(std::string("cannot export ") + path + ": " + (failure ? failure->message : "unknown error"));
  return id;
}

}  // namespace ombravel::platform
