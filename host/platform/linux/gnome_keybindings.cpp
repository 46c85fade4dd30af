// GNOME's custom keybindings through GIO's GSettings, which writes them where GNOME reads
// them (dconf); GNOME's settings daemon picks up a change at once.

#include "platform/gnome_keybindings.h"

#include <gio/gio.h>

#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

// Reads and changes GNOME's list of custom keybindings and the entries it points to. A keybinding
// lives in two places, its path in the media-keys list and its name, command and key under that
// path, so adding or removing one takes a list change as well as a write or an erase. Both schemas
// are looked up before an object is made, because GLib ends the program when asked for settings
// whose schema is missing.
constexpr const char* kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* kCustomKeybinding = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

class GSettingsKeybindings final : public GnomeKeybindings {
 public:
  GSettingsKeybindings() : mediaKeys_(g_settings_new(kMediaKeys)) {}

  std::vector<std::string> paths() override {
    // The array and its strings belong to the caller, so they are copied before g_strfreev
    // releases them.
    gchar** listed = g_settings_get_strv(mediaKeys_.get(), "custom-keybindings");
    std::vector<std::string> paths(listed, listed + g_strv_length(listed));
    g_strfreev(listed);
    return paths;
  }

  void setPaths(const std::vector<std::string>& paths) override {
    std::vector<const gchar*> listed;
    for (const auto& path : paths) listed.push_back(path.c_str());
    // GLib finds the end by this null; with no paths it stands alone and stores an empty list.
    listed.push_back(nullptr);
    g_settings_set_strv(mediaKeys_.get(), "custom-keybindings", listed.data());
    // GSettings queues its writes; this waits until they have gone out.
    g_settings_sync();
  }

  void write(std::string_view path, const CustomKeybinding& keybinding) override {
    const GObjectRef<GSettings> entry(g_settings_new_with_path(kCustomKeybinding, std::string(path).c_str()));
    g_settings_set_string(entry.get(), "name", keybinding.name.c_str());
    g_settings_set_string(entry.get(), "command", keybinding.command.c_str());
    g_settings_set_string(entry.get(), "binding", keybinding.binding.c_str());
    g_settings_sync();
  }

  void erase(std::string_view path) override {
    const GObjectRef<GSettings> entry(g_settings_new_with_path(kCustomKeybinding, std::string(path).c_str()));
    // Resetting returns each key to the schema's default; the path itself stays listed until
    // setPaths leaves it out.
    for (const char* key : {"name", "command", "binding"}) g_settings_reset(entry.get(), key);
    g_settings_sync();
  }

 private:
  GObjectRef<GSettings> mediaKeys_;
};

bool installed(const char* schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // TRUE searches the parent sources too, so system-wide schemas are found behind a user's own.
  GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
  if (found) g_settings_schema_unref(found);
  return found != nullptr;
}

}  // namespace

std::unique_ptr<GnomeKeybindings> GnomeKeybindings::create() {
  if (!installed(kMediaKeys) || !installed(kCustomKeybinding)) return nullptr;
  return std::make_unique<GSettingsKeybindings>();
}

}  // namespace ombravel::platform
