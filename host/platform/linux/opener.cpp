// Opening through GIO (which asks the desktop portal inside sandboxes) and revealing through
// the freedesktop FileManager1 interface, which file managers offer on the session bus.

#include "platform/opener.h"

#include <gio/gio.h>

#include <string>

#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

bool hasAllowedScheme(std::string_view address) {
  const std::string lower = [&] {
    std::string text(address.substr(0, 8));
    for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
    return text;
  }();
  return lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("mailto:");
}

// Takes any URI, because revealFile() passes file URIs through it; the scheme check belongs to
// openAddress().
Status launch(const std::string& uri) {
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  // Owns the error, which is null after a successful launch, until its message has been copied
  // into the status.
  const GErrorRef failure(error);
  return launched ? success() : Status::failure(failure ? failure->message : "no program opens it");
}

}  // namespace

Status openAddress(std::string_view address) {
  if (!hasAllowedScheme(address)) return Status::failure("Ombravel opens only web and e-mail addresses.");
  return launch(std::string(address));
}

Status revealFile(const std::filesystem::path& file) {
  // The conversion gives null for a relative path.
  const GText uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  if (!uri) return Status::failure("not a full path: " + file.string());
  GError* error = nullptr;
  GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  // Besides freeing the error this resets the pointer to null, which the next GLib call needs.
  g_clear_error(&error);
  if (bus) {
    const char* uris[] = {uri.get(), nullptr};
    // Waits up to 2000 ms for the file manager. An error or a timeout gives no reply, and the code
    // below opens the containing folder instead.
    const GVariantRef shown(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error));
    g_clear_error(&error);
    if (shown) return success();
  }
  const GText folder(g_filename_to_uri(file.parent_path().c_str(), nullptr, nullptr));
  return launch(folder.get());
}

}  // namespace ombravel::platform
