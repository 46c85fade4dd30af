/*
 * Turns the compositor's idle and resumed events into a running count of idle milliseconds.
 * Connecting opens a private display connection, finds the globals, subscribes through one of two
 * protocols and hooks the socket into the GLib main loop. From then on the loop dispatches events
 * that set or clear a single start time, and a query only compares that time with the steady
 * clock, without asking the compositor. A failed connection is remembered for good, and queries
 * then give no value.
 */
#include "platform/linux/wayland_idle.h"

#include <glib-unix.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace ombravel::platform {

namespace {

/** Input within this long counts as none since; the compositor reports idleness after it. */
constexpr std::uint32_t kTimeoutMs = 1000;

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class ProtocolIdle final : public WaylandIdle {
 public:
  explicit ProtocolIdle(wl_display* display) : display_(display) {}

  // The loop source goes first so that no callback can reach a half-destroyed object, and the
  // display goes last because the other objects are proxies on its connection. The null checks let
  // this also clean up after a start() that stopped partway.
  ~ProtocolIdle() override {
    if (watch_) g_source_remove(watch_);
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
    if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  /** Finds the globals, asks for the notifications and starts receiving them; false when the compositor offers neither. */
  bool start() {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The compositor announces its existing globals before it answers the round trip, so onGlobal
    // has seen them by the time this returns.
    if (wl_display_roundtrip(display_) < 0 || !seat_ || (!notifier_ && !kdeIdle_)) return false;
    // With both protocols on offer the ext one wins; the KDE global stays bound but gets no
    // timeout.
    if (notifier_) {
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, kTimeoutMs, seat_);
      ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
    } else {
      timeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, kTimeoutMs);
      org_kde_kwin_idle_timeout_add_listener(timeout_, &kTimeoutListener, this);
    }
    // Requests are only buffered until flushed. Without this the loop would wait for events from a
    // compositor that never received the subscription.
    if (wl_display_flush(display_) < 0) return false;
    watch_ = g_unix_fd_add(wl_display_get_fd(display_), GIOCondition(G_IO_IN | G_IO_ERR | G_IO_HUP), onReadable, this);
    return true;
  }

  std::optional<std::uint64_t> idleMs() const override {
    if (lost_) return std::nullopt;
    // Input pauses shorter than the timeout read as 0, because no idled event has come yet.
    if (idleSince_ < 0) return 0;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, steadyMs() - idleSince_));
  }

 private:
  // The event comes only after the timeout has passed, so the start is set back by it. If it
  // arrives at 50000 ms, idleSince_ becomes 49000, and a query at 53000 gives 4000.
  void idled() { idleSince_ = steadyMs() - kTimeoutMs; }
  void resumed() { idleSince_ = -1; }

  static gboolean onReadable(int, GIOCondition condition, gpointer data) {
    auto* idle = static_cast<ProtocolIdle*>(data);
    // Events are dispatched as they arrive, so each one is timed when the compositor sent it.
    if ((condition & G_IO_IN) && wl_display_dispatch(idle->display_) >= 0 && wl_display_flush(idle->display_) >= 0) {
      return G_SOURCE_CONTINUE;
    }
    // Returning G_SOURCE_REMOVE makes GLib drop the source, so watch_ is cleared to keep the
    // destructor from removing it a second time.
    idle->lost_ = true;
    idle->watch_ = 0;
    return G_SOURCE_REMOVE;
  }

  static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* idle = static_cast<ProtocolIdle*>(data);
    // Only the first seat announced is bound, so input on further seats does not count.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !idle->seat_) {
      idle->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      idle->notifier_ =
          static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      idle->kdeIdle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
  }

  // libwayland keeps the listener's address, so the tables are static, and it needs a handler for
  // each event it delivers, hence the empty global_remove.
  static constexpr wl_registry_listener kRegistryListener = {
      .global = onGlobal,
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  static constexpr ext_idle_notification_v1_listener kNotificationListener = {
      .idled = [](void* data, ext_idle_notification_v1*) { static_cast<ProtocolIdle*>(data)->idled(); },
      .resumed = [](void* data, ext_idle_notification_v1*) { static_cast<ProtocolIdle*>(data)->resumed(); },
  };
  static constexpr org_kde_kwin_idle_timeout_listener kTimeoutListener = {
      .idle = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<ProtocolIdle*>(data)->idled(); },
      .resumed = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<ProtocolIdle*>(data)->resumed(); },
  };

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
  guint watch_ = 0;
  bool lost_ = false;
  std::int64_t idleSince_ = -1;  // steady clock; -1 while there is input
};

}  // namespace

// ProtocolIdle owns the display from construction, so when start() fails its destructor
// disconnects it.
std::unique_ptr<WaylandIdle> WaylandIdle::connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  auto idle = std::make_unique<ProtocolIdle>(display);
  if (!idle->start()) return nullptr;
  return idle;
}

}  // namespace ombravel::platform
