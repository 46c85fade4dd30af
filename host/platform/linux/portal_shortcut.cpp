#include "platform/linux/portal_shortcut.h"

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kShortcutId = "toggle-timer";
/** Starting the portal may start the desktop's own portal programs first. */
constexpr int kPortalStartMs = 25000;

/**
 * A portal call answers with a request object and later, once the desktop (and perhaps the
 * user) has decided, a Response signal on it: 0 for success with its results.
 */
using Answered = std::function<void(guint32 response, GVariant* results)>;

class PortalShortcut final : public GlobalShortcut {
 public:
  // Without a session bus bus_ stays null, and enable() then reports that there are no global
  // shortcuts.
  explicit PortalShortcut(std::function<void()> pressed)
      : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
        cancellable_(g_cancellable_new()),
        pressed_(std::move(pressed)) {}

  ~PortalShortcut() override {
    // Cancelled calls still run their callbacks later, when this object may be gone; those
    // callbacks see the cancellation and return without touching it.
    g_cancellable_cancel(cancellable_.get());
    // With a null bus_ this makes no bus call, as activated_ is 0 and session_ is empty.
    disable();
    for (const guint subscription : requests_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
  }

  void enable(std::function<void(Status)> done) override {
    if (enabled_) return done(note_.empty() ? success() : Status::failure(note_));
    if (!bus_) return done(unavailable());
    waiting_.push_back(std::move(done));
    if (waiting_.size() > 1) return;  // already on its way: all hear the one answer
    findPortal();
  }

  void disable() override {
    if (activated_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), activated_);
    activated_ = 0;
    if (!session_.empty()) {
      g_dbus_connection_call(bus_.get(), kPortal, session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
                             nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    session_.clear();
    note_.clear();
    enabled_ = false;
  }

  bool enabled() const override { return enabled_; }

 private:
  /**
   * The portal is started on demand: at a fresh login nothing has asked for it yet, and
   * asking for its owner alone would not start it.
   */
  void findPortal() {
    g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "StartServiceByName", g_variant_new("(su)", kPortal, 0u), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kPortalStartMs, cancellable_.get(), onPortalStarted, this);
  }

  static void onPortalStarted(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* failure = nullptr;
    GVariantRef reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure));
    GErrorRef error(failure);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* self = static_cast<PortalShortcut*>(data);
    if (!reply) return self->finish(unavailable());
    // The portal's own connection: any program on the session bus can send us signals, so
    // only the portal's answers and presses count.
    g_dbus_connection_call(self->bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", g_variant_new("(s)", kPortal), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                           -1, self->cancellable_.get(), onPortalFound, self);
  }

  static void onPortalFound(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* failure = nullptr;
    GVariantRef reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure));
    GErrorRef error(failure);
    // Must stay ahead of the use of data: after a cancellation the object may already be
    // destroyed.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* self = static_cast<PortalShortcut*>(data);
    if (!reply) return self->finish(unavailable());
    const char* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    self->portalOwner_ = owner;
    self->createSession();
  }

  void createSession() {
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(nextToken().c_str()));
    call("CreateSession", g_variant_new("(a{sv})", &options), token, [this](guint32 response, GVariant* results) {
      const char* session = nullptr;
      if (response != 0 || !g_variant_lookup(results, "session_handle", "&s", &session)) return finish(unavailable());
      session_ = session;
      activated_ = g_dbus_connection_signal_subscribe(bus_.get(), kPortal, kShortcuts, "Activated", kPortalPath,
                                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActivated, this, nullptr);
      listShortcuts([this](Binding binding) {
        // Already bound with a key: binding again would only open the desktop's shortcut settings.
        if (binding == Binding::WithKey) return enabledWith(success());
        bindShortcut();
      });
    });
  }

  /** What the desktop holds for the timer's shortcut in this session. */
  enum class Binding { None, WithoutKey, WithKey };

  void listShortcuts(std::function<void(Binding)> listed) {
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    call("ListShortcuts", g_variant_new("(oa{sv})", session_.c_str(), &options), token,
         [listed = std::move(listed)](guint32 response, GVariant* results) {
           listed(response == 0 ? bindingIn(results) : Binding::None);
         });
  }

  void bindShortcut() {
    const std::string token = nextToken();
    GVariantBuilder shortcut;
    g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string("Start or stop the timer"));
    g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string("CTRL+ALT+SHIFT+t"));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &shortcut);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    GVariant* parameters = g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &options);
    call("BindShortcuts", parameters, token, [this](guint32 response, GVariant* results) {
      // A refusal (the user declined in the desktop's dialog) answers with a non-zero response.
      if (response != 0) return finish(Status::failure(std::string(kShortcutTaken)));
      if (bindingIn(results) == Binding::WithKey) return enabledWith(success());
      // KDE answers with nothing and lets the user choose the key in its settings: what it holds now says.
      listShortcuts([this](Binding binding) {
        enabledWith(binding == Binding::WithKey ? success() : Status::failure(std::string(kChooseShortcutKey)));
      });
    });
  }

  static Binding bindingIn(GVariant* results) {
    GVariantRef shortcuts(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    if (!shortcuts) return Binding::None;
    GVariantIter iterator;
    g_variant_iter_init(&iterator, shortcuts.get());
    const char* id = nullptr;
    GVariant* details = nullptr;
    Binding binding = Binding::None;
    while (g_variant_iter_loop(&iterator, "(&s@a{sv})", &id, &details)) {
      if (std::string(id) != kShortcutId) continue;
      const char* trigger = nullptr;
      const bool hasKey = g_variant_lookup(details, "trigger_description", "&s", &trigger) && trigger[0] != '\0';
      binding = hasKey ? Binding::WithKey : Binding::WithoutKey;
    }
    return binding;
  }

  /** The session stays open, so presses arrive, also once a key is chosen later in the desktop's settings. */
  void enabledWith(const Status& note) {
    enabled_ = true;
    note_ = note.ok() ? "" : note.error();
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(note);
  }

  /** Ends an enabling that failed: nothing stays bound behind. */
  void finish(const Status& status) {
    if (!status.ok()) disable();
    // The list is emptied before the callbacks run. One that calls enable() again after a failure
    // then starts a new attempt, instead of growing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(status);
  }

  static Status unavailable() { return Status::failure(std::string(kNoGlobalShortcuts)); }

  // The counter is never reset, so a later attempt by the same object cannot reuse an earlier
  // request path.
  std::string nextToken() { return "ombravel" + std::to_string(++tokens_); }

  /** The request object the portal makes for a call with this token, known before the call so its answer is not missed. */
  std::string requestPath(const std::string& token) const {
    // A unique name of ":1.42" and the token "ombravel1" give
    // "/org/freedesktop/portal/desktop/request/1_42/ombravel1".
    std::string sender = g_dbus_connection_get_unique_name(bus_.get()) + 1;  // without the leading ':'
    for (char& c : sender) c = c == '.' ? '_' : c;
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
  }

  // Carries one portal call from sending to its answer. It lives on the heap because the method
  // reply and the Response signal both arrive after call() has returned.
  struct Pending {
    PortalShortcut* self;
    guint subscription;
    Answered answered;
  };

  void call(const char* method, GVariant* parameters, const std::string& token, Answered answered) {
    auto* pending = new Pending{this, 0, std::move(answered)};
    pending->subscription = g_dbus_connection_signal_subscribe(
        bus_.get(), kPortal, "org.freedesktop.portal.Request", "Response", requestPath(token).c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, pending, nullptr);
    // Remembered so that the destructor can end subscriptions whose answer has not come.
    requests_.push_back(pending->subscription);
    // Sent after the subscription's match rule on the same connection, so the answer cannot slip by.
    g_dbus_connection_call(bus_.get(), kPortal, kPortalPath, kShortcuts, method, parameters, G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(), onCalled, pending);
  }

  // Ends a request and passes on its answer. The caller keeps ownership of results, which must
  // stay valid until this returns.
  static void settle(Pending* pending, guint32 response, GVariant* results) {
    PortalShortcut* self = pending->self;
    g_dbus_connection_signal_unsubscribe(self->bus_.get(), pending->subscription);
    std::erase(self->requests_, pending->subscription);
    // Moved out before the delete, since the function lives inside pending. It runs last because
    // it may start the next call() and so change requests_.
    Answered answered = std::move(pending->answered);
    delete pending;
    answered(response, results);
  }

  static void onCalled(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* failure = nullptr;
    GVariantRef reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure));
    GErrorRef error(failure);
    if (reply) return;  // the answer comes as the request's Response
    auto* pending = static_cast<Pending*>(data);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      delete pending;  // shutting down: nobody waits any more
      return;
    }
    GVariantRef none(g_variant_ref_sink(g_variant_new("a{sv}", nullptr)));
    settle(pending, 2, none.get());  // no portal, or one without global shortcuts
  }

  static void onResponse(GDBusConnection*, const char* sender, const char*, const char*, const char*,
                         GVariant* parameters, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    // A signal from another sender is passed over and the request keeps waiting for the portal.
    if (!sender || pending->self->portalOwner_ != sender) return;
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    // "@a{sv}" hands out a new reference; this owner holds it until settle() has returned.
    GVariantRef owned(results);
    settle(pending, response, results);
  }

  static void onActivated(GDBusConnection*, const char* sender, const char*, const char*, const char*,
                          GVariant* parameters, gpointer data) {
    auto* self = static_cast<PortalShortcut*>(data);
    if (!sender || self->portalOwner_ != sender) return;
    const char* session = nullptr;
    const char* id = nullptr;
    // The session and id are borrowed from parameters; the two nulls skip the timestamp and the
    // options.
    g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
    // Activated comes once per press (Deactivated on release), so a held key is one press.
    if (self->enabled_ && session == self->session_ && std::string(id) == kShortcutId) self->pressed_();
  }

  GObjectRef<GDBusConnection> bus_;
  GObjectRef<GCancellable> cancellable_;
  std::function<void()> pressed_;
  std::vector<std::function<void(Status)>> waiting_;
  std::vector<guint> requests_;
  std::string portalOwner_;
  std::string session_;
  std::string note_;  // what enabling answered, said again to a later enable
  guint activated_ = 0;
  unsigned tokens_ = 0;
  bool enabled_ = false;
};

}  // namespace

// Connects to the session bus, but binds nothing until enable() is called.
std::unique_ptr<GlobalShortcut> makePortalShortcut(std::function<void()> pressed) {
  return std::make_unique<PortalShortcut>(std::move(pressed));
}

}  // namespace ombravel::platform
