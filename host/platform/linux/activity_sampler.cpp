// The user's activity on Linux desktops. On X11: idle time from the XScreenSaver extension,
// the program in front from _NET_ACTIVE_WINDOW → _NET_WM_PID (or the X Resource extension's
// client id) → /proc/<pid>/exe, with the window's class for interpreters. On Wayland: idle
// time from the compositor's idle protocol (wayland_idle.h), or from GNOME's IdleMonitor or
// the freedesktop ScreenSaver over the session bus; the program in front where the desktop
// reports it (front_program.h).
//
// On both, a locked screen counts as being away since the moment it was locked: lock and
// unlock arrive as signals (logind's LockedHint, the ScreenSaver's ActiveChanged).

#include "platform/activity_sampler.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "activity/app_name.h"
#include "platform/linux/front_program.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/wayland_idle.h"

namespace ombravel::platform {

namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

/** Follows the screen lock. Signals arrive on the main loop; the times are read from any thread. */
class LockWatch {
 public:
  LockWatch() {
    GError* error = nullptr;
    session_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    g_clear_error(&error);
    system_.reset(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
    g_clear_error(&error);
    for (const char* name : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
      if (session_) subscriptions_.push_back({session_.get(), subscribe(session_.get(), name, "ActiveChanged", onActiveChanged)});

    }
    if (system_) {
      subscriptions_.push_back({system_.get(), g_dbus_connection_signal_subscribe(
                                                   system_.get(), "org.freedesktop.login1", "org.freedesktop.DBus.Properties",
                                                   "PropertiesChanged", nullptr, "org.freedesktop.login1.Session",
                                                   G_DBUS_SIGNAL_FLAGS_NONE, onSessionChanged, this, nullptr)});
    }
  }
  ~LockWatch() {
    for (const auto& [bus, id] : subscriptions_) g_dbus_connection_signal_unsubscribe(bus, id);
  }

  /** Milliseconds idle as the lock sees it: at least since locking, at most since unlocking. */
  std::uint64_t adjusted(std::uint64_t idleMs) const {
    const std::int64_t now = steadyMs();
    if (const std::int64_t locked = lockedAt_.load(); locked >= 0) {
      return std::max<std::uint64_t>(idleMs, static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - locked)));
    }
    if (const std::int64_t unlocked = unlockedAt_.load(); unlocked >= 0) {
      return std::min<std::uint64_t>(idleMs, static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - unlocked)));
    }
    return idleMs;
  }

 private:
  guint subscribe(GDBusConnection* bus, const char* interface, const char* signal, GDBusSignalCallback callback) {
    return g_dbus_connection_signal_subscribe(bus, nullptr, interface, signal, nullptr, nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, callback, this, nullptr);
  }

  void locked(bool isLocked) {
    if (isLocked) {
      std::int64_t none = -1;
      lockedAt_.compare_exchange_strong(none, steadyMs());  // the first lock signal counts
    } else if (lockedAt_.exchange(-1) >= 0) {
      unlockedAt_ = steadyMs();  // unlocking is input
    }
  }

  static void onActiveChanged(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                              gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    static_cast<LockWatch*>(data)->locked(active);
  }

  static void onSessionChanged(GDBusConnection*, const char*, const char* path, const char*, const char*,
                               GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")) || !isOwnSession(path)) return;
    GVariantRef changed(g_variant_get_child_value(parameters, 1));
    gboolean hint = FALSE;
    if (g_variant_lookup(changed.get(), "LockedHint", "b", &hint)) static_cast<LockWatch*>(data)->locked(hint);
  }

  /** logind names sessions by id; ours is in XDG_SESSION_ID. */
  static bool isOwnSession(const char* path) {
    const char* id = std::getenv("XDG_SESSION_ID");
    if (!id || !path) return false;
    std::string own = "/org/freedesktop/login1/session/";
    for (const char* c = id; *c; ++c) {
      if (g_ascii_isalnum(*c)) {
        own += *c;
      } else {
        char code[4];
        std::snprintf(code, sizeof code, "_%02x", static_cast<unsigned char>(*c));
        own += code;
      }
    }
    return own == path;
  }

 public:
  static LockWatch& instance() {
    static LockWatch watch;
    return watch;
  }

 private:
  GObjectRef<GDBusConnection> session_;
  GObjectRef<GDBusConnection> system_;
  std::vector<std::pair<GDBusConnection*, guint>> subscriptions_;
  std::atomic<std::int64_t> lockedAt_{-1};
  std::atomic<std::int64_t> unlockedAt_{-1};
};

/** The program file a process runs. */
std::optional<std::string> programFile(pid_t pid) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

/** One window property of 32-bit items, the first item; none when the window has no such property. */
std::optional<unsigned long> cardinalProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count,
                                        &after, &data);
  std::optional<unsigned long> value;
  if (status == Success && data && actualType == type && format == 32 && count == 1) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data) XFree(data);
  return value;
}

class X11Sampler final : public ActivitySampler {
 public:
  explicit X11Sampler(GdkDisplay* display)
      : gdk_(display),
        display_(GDK_DISPLAY_XDISPLAY(display)),
        activeWindow_(XInternAtom(display_, "_NET_ACTIVE_WINDOW", False)),
        wmPid_(XInternAtom(display_, "_NET_WM_PID", False)) {
    int event = 0, error = 0, major = 0, minor = 0;
    hasIdle_ = XScreenSaverQueryExtension(display_, &event, &error);
    hasClientIds_ = XResQueryExtension(display_, &event, &error) && XResQueryVersion(display_, &major, &minor) &&
                    (major > 1 || (major == 1 && minor >= 2));
  }

  // Uses GDK's own X connection, whose errors GDK can trap: main thread only.
  ActivitySample sample() override {
    gdk_x11_display_error_trap_push(gdk_);
    ActivitySample sample{idleMs(), appInFront()};
    gdk_x11_display_error_trap_pop_ignored(gdk_);
    return sample;
  }

  ActivitySupport support() override { return {idleMs().has_value(), true, std::nullopt}; }

 private:
  std::optional<std::uint64_t> idleMs() {
    if (!hasIdle_) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    std::optional<std::uint64_t> idle;
    if (info && XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info)) idle = LockWatch::instance().adjusted(info->idle);
    if (info) XFree(info);
    return idle;
  }

  std::optional<std::string> appInFront() {
    const auto window = cardinalProperty(display_, DefaultRootWindow(display_), activeWindow_, XA_WINDOW);
    if (!window || *window == None) return std::nullopt;
    const auto pid = processOf(*window);
    return activity::appName(pid ? programFile(*pid) : std::nullopt, windowClass(*window));
  }

  std::optional<pid_t> processOf(Window window) {
    if (const auto pid = cardinalProperty(display_, window, wmPid_, XA_CARDINAL); pid && *pid > 0) {
      return static_cast<pid_t>(*pid);
    }
    if (!hasClientIds_) return std::nullopt;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::optional<pid_t> pid;
    if (XResQueryClientIds(display_, 1, &spec, &count, &values) == Success) {
      for (long i = 0; i < count && !pid; ++i) {
        if (const pid_t found = XResGetClientPid(&values[i]); found > 0) pid = found;
      }
      XResClientIdsDestroy(count, values);
    }
    return pid;
  }

  std::optional<std::string> windowClass(Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint)) return std::nullopt;
    std::optional<std::string> name;
    if (hint.res_class && *hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
  }

  GdkDisplay* gdk_;
  Display* display_;
  Atom activeWindow_;
  Atom wmPid_;
  bool hasIdle_ = false;
  bool hasClientIds_ = false;
};

class WaylandSampler final : public ActivitySampler {
 public:
  WaylandSampler() {
    GError* error = nullptr;
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    g_clear_error(&error);
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_WAYLAND_DISPLAY(display)) protocolIdle_ = WaylandIdle::connect();
    front_ = FrontProgram::create(bus_.get());
  }

  ActivitySample sample() override { return {idleMs(), front_ ? front_->current() : std::nullopt}; }
  ActivitySupport support() override {
    const bool app = front_ && front_->available();
    return {idleMs().has_value(), app, front_ && !app ? front_->note() : std::nullopt};
  }

 private:
  /** The compositor's idle protocol where it offers one; else GNOME in milliseconds, the freedesktop ScreenSaver in seconds. */
  std::optional<std::uint64_t> idleMs() {
    if (const auto ms = protocolIdle_ ? protocolIdle_->idleMs() : std::nullopt) return LockWatch::instance().adjusted(*ms);
    if (!bus_) return std::nullopt;
    if (const auto ms = call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                             "org.gnome.Mutter.IdleMonitor", "GetIdletime", "(t)")) {
      return LockWatch::instance().adjusted(*ms);
    }
    if (const auto seconds = call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                  "org.freedesktop.ScreenSaver", "GetSessionIdleTime", "(u)")) {
      return LockWatch::instance().adjusted(*seconds * 1000);
    }
    return std::nullopt;
  }

  std::optional<std::uint64_t> call(const char* name, const char* path, const char* interface, const char* method,
                                    const char* replyType) {
    GError* error = nullptr;
    const GVariantRef reply(g_dbus_connection_call_sync(bus_.get(), name, path, interface, method, nullptr,
                                                        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                        500, nullptr, &error));
    g_clear_error(&error);
    if (!reply) return std::nullopt;
    if (std::strcmp(replyType, "(t)") == 0) {
      guint64 value = 0;
      g_variant_get(reply.get(), "(t)", &value);
      return value;
    }
    guint32 value = 0;
    g_variant_get(reply.get(), "(u)", &value);
    return value;
  }

  GObjectRef<GDBusConnection> bus_;
  std::unique_ptr<WaylandIdle> protocolIdle_;
  std::unique_ptr<FrontProgram> front_;  // after the bus it reports on, so it goes first
};

}  // namespace

std::unique_ptr<ActivitySampler> ActivitySampler::create() {
  LockWatch::instance();  // starts following the lock now
  const char* session = std::getenv("XDG_SESSION_TYPE");
  GdkDisplay* display = gdk_display_get_default();
  const bool wayland = session && std::strcmp(session, "wayland") == 0;
  if (display && GDK_IS_X11_DISPLAY(display) && !wayland) return std::make_unique<X11Sampler>(display);
  return std::make_unique<WaylandSampler>();
}

}  // namespace ombravel::platform
