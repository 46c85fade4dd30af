#pragma once
// Exporting one object on the session bus: an interface from its introspection XML,
// answered by an owner's call (methods) and property (property reads). Main thread only.

#include <gio/gio.h>

#include "base/result.h"

namespace ombravel::platform {

/** Exports the XML's first interface at path; the registration id, or why it failed. */
Result<guint> exportInterface(GDBusConnection* bus, const char* path, const char* xml,
                              const GDBusInterfaceVTable& vtable, gpointer owner);

/** The same for an owner with call(method, parameters, invocation) and property(name); it must outlive the export. */
template <class Owner>
Result<guint> exportObject(GDBusConnection* bus, const char* path, const char* xml, Owner* owner) {
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer data) {
        static_cast<Owner*>(data)->call(method, parameters, invocation);
      },
      [](GDBusConnection*, const char*, const char*, const char*, const char* property, GError**, gpointer data) {
        return static_cast<Owner*>(data)->property(property);
      },
      nullptr, {}};
  return exportInterface(bus, path, xml, vtable, owner);
}

}  // namespace ombravel::platform
