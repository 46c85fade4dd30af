#include "platform/linux/front_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "activity/app_name.h"
#include "activity/sway_tree.h"
#include "lib/app_info.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/sway_ipc.h"

namespace ombravel::platform {

namespace {

constexpr const char* kReportPath = "/com/tolvanderik/ombravel/FrontProgram";
constexpr const char* kReportInterface = "com.tolvanderik.ombravel.FrontProgram";
constexpr const char* kReportXml =
    "<node><interface name='com.tolvanderik.ombravel.FrontProgram'>"
    "<method name='Report'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";
constexpr const char* kScriptName = "ombravel-front-program";

/** The program file of a process, as /proc shows it; none when the process is gone or not ours to read. */
std::optional<std::string> programOf(gint32 pid) {
  if (pid <= 0) return std::nullopt;
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

std::optional<std::string> nameFrom(gint32 pid, const char* windowClass) {
  if (pid <= 0) return std::nullopt;
  return activity::appName(programOf(pid), windowClass[0] ? std::optional<std::string_view>(windowClass) : std::nullopt);
}

/**
 * The script KWin runs: at once and whenever another window becomes active it calls Report
 * on this program's own connection with the window's process and class (0 and "" for none).
 */
std::string kwinScript(const std::string& uniqueName) {
  const std::string call = "callDBus('" + uniqueName + "', '" + kReportPath + "', '" + kReportInterface + "', 'Report', ";
  return "function report(window) {\n"
         "  if (!window) { " + call + "0, ''); return; }\n"
         "  " + call + "window.pid, String(window.resourceClass));\n"
         "}\n"
         "workspace.clientActivated.connect(report);\n"
         "report(workspace.activeClient);\n";
}

class KWinFrontProgram final : public FrontProgram {
 public:
  explicit KWinFrontProgram(GDBusConnection* bus) : bus_(bus) {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kReportXml, &error);
    g_clear_error(&error);
    static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, kReportPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    loadScript();
  }

  ~KWinFrontProgram() override {
    // The script would outlive the program inside KWin otherwise, calling a name nobody owns.
    callKWin("unloadScript", g_variant_new("(s)", kScriptName), "(b)");
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    if (!scriptFile_.empty()) std::filesystem::remove(scriptFile_);
  }

  bool available() override {
    std::lock_guard lock(mutex_);
    return reported_;
  }

  std::optional<std::string> current() override {
    std::lock_guard lock(mutex_);
    return front_;
  }

  std::optional<std::string> note() override { return std::nullopt; }

 private:
  void loadScript() {
    const char* runtime = g_get_user_runtime_dir();
    scriptFile_ = std::filesystem::path(runtime) / (std::string(kAppId) + "-front-program.js");
    std::ofstream(scriptFile_) << kwinScript(g_dbus_connection_get_unique_name(bus_));
    // A script left by an earlier run (one that crashed) holds the name: make room first.
    callKWin("unloadScript", g_variant_new("(s)", kScriptName), "(b)");
    const GVariantRef loaded(callKWin("loadScript", g_variant_new("(ss)", scriptFile_.c_str(), kScriptName), "(i)"));
    if (!loaded) return;
    gint32 id = -1;
    g_variant_get(loaded.get(), "(i)", &id);
    if (id < 0) return;
    const std::string script = "/" + std::to_string(id);  // KWin 5.27 names the loaded script by its number
    GError* error = nullptr;
    GVariantRef(g_dbus_connection_call_sync(bus_, "org.kde.KWin", script.c_str(), "org.kde.kwin.Script", "run", nullptr,
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error));
    g_clear_error(&error);
  }

  GVariant* callKWin(const char* method, GVariant* parameters, const char* replyType) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method,
                                                  parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  2000, nullptr, &error);
    g_clear_error(&error);
    return reply;
  }

  /** Only KWin's own reports count: any program on the session bus could call. */
  bool fromKWin(const char* sender) {
    GError* error = nullptr;
    const GVariantRef owner(g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "GetNameOwner",
                                                        g_variant_new("(s)", "org.kde.KWin"), G_VARIANT_TYPE("(s)"),
                                                        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error));
    g_clear_error(&error);
    const char* name = nullptr;
    if (owner) g_variant_get(owner.get(), "(&s)", &name);
    return name && sender && std::string(name) == sender;
  }

  static void onCall(GDBusConnection*, const char* sender, const char*, const char*, const char*, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<KWinFrontProgram*>(data);
    if (!self->fromKWin(sender)) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                 "Only KWin reports the program in front.");
      return;
    }
    gint32 pid = 0;
    const char* windowClass = nullptr;
    g_variant_get(parameters, "(i&s)", &pid, &windowClass);
    const auto name = nameFrom(pid, windowClass);
    {
      std::lock_guard lock(self->mutex_);
      self->reported_ = true;
      self->front_ = name;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GDBusConnection* bus_;
  guint registration_ = 0;
  std::filesystem::path scriptFile_;
  std::mutex mutex_;
  bool reported_ = false;
  std::optional<std::string> front_;
};

/** Asks Ombravel's GNOME Shell extension at each sample; it answers once the user has switched it on. */
class GnomeFrontProgram final : public FrontProgram {
 public:
  explicit GnomeFrontProgram(GDBusConnection* bus) : bus_(bus) {}

  bool available() override { return ask().has_value(); }

  std::optional<std::string> current() override {
    const auto answer = ask();
    return answer ? nameFrom(answer->first, answer->second.c_str()) : std::nullopt;
  }

  std::optional<std::string> note() override {
    return "Project suggestions on GNOME need Ombravel's GNOME Shell extension: switch on \"Ombravel\" in the "
           "Extensions app, then open Ombravel again.";
  }

 private:
  std::optional<std::pair<gint32, std::string>> ask() {
    GError* error = nullptr;
    const GVariantRef reply(g_dbus_connection_call_sync(bus_, "org.gnome.Shell", kReportPath, kReportInterface, "Get",
                                                        nullptr, G_VARIANT_TYPE("(is)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                        500, nullptr, &error));
    g_clear_error(&error);
    if (!reply) return std::nullopt;
    gint32 pid = 0;
    const char* windowClass = nullptr;
    g_variant_get(reply.get(), "(i&s)", &pid, &windowClass);
    return std::make_pair(pid, std::string(windowClass));
  }

  GDBusConnection* bus_;
};

bool nameHasOwner(GDBusConnection* bus, const char* name) {
  GError* error = nullptr;
  const GVariantRef owner(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                      G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                                      &error));
  g_clear_error(&error);
  gboolean has = FALSE;
  if (owner) g_variant_get(owner.get(), "(b)", &has);
  return has;
}

/** sway tells on its IPC socket: the focused window's process and app id, asked at each sample. */
class SwayFrontProgram final : public FrontProgram {
 public:
  bool available() override { return swayWindowTree().has_value(); }

  std::optional<std::string> current() override {
    const auto tree = swayWindowTree();
    const auto view = tree ? activity::focusedView(*tree) : std::nullopt;
    if (!view) return std::nullopt;
    return activity::appName(view->pid ? programOf(*view->pid) : std::nullopt, view->appId);
  }

  std::optional<std::string> note() override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<FrontProgram> FrontProgram::create(GDBusConnection* bus) {
  if (std::getenv("SWAYSOCK")) return std::make_unique<SwayFrontProgram>();
  if (!bus) return nullptr;
  if (nameHasOwner(bus, "org.kde.KWin")) return std::make_unique<KWinFrontProgram>(bus);
  if (nameHasOwner(bus, "org.gnome.Shell")) return std::make_unique<GnomeFrontProgram>(bus);
  return nullptr;
}

}  // namespace ombravel::platform
