#pragma once
// Owning pointers for GLib and GObject values: each reference is released exactly once,
// on every path out of the code that took it.

#include <gio/gio.h>

#include <memory>

namespace ombravel::platform {

template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* pointer) const {
    Release(pointer);
  }
};

/** A reference to a GObject of ours, dropped with g_object_unref. */
template <class T>
using GObjectRef = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
/** A string or buffer GLib allocated for us, freed with g_free. */
using GText = std::unique_ptr<char, ReleaseWith<g_free>>;
using GVariantRef = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;
using GVariantIterRef = std::unique_ptr<GVariantIter, ReleaseWith<g_variant_iter_free>>;
using GErrorRef = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
using GDBusNodeInfoRef = std::unique_ptr<GDBusNodeInfo, ReleaseWith<g_dbus_node_info_unref>>;

}  // namespace ombravel::platform
