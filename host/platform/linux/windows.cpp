#include "platform/linux/windows.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk-layer-shell/gtk-layer-shell.h>

#include <memory>
#include <string>

#include "base/app_info.h"
#include "base/json.h"
#include "store/json_check.h"
#include "tray/panel_placement.h"
#include "bridge/resources.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/main_thread.h"

namespace ombravel::platform {

namespace {

// kOrigin has to begin with this scheme: the views load addresses under kOrigin, and the resource
// handler is registered for this name alone.
constexpr const char* kScheme = "ombravel";
constexpr std::string_view kOrigin = "ombravel://app";
// Pages post to this name under window.webkit.messageHandlers, so a change here needs the same
// change in the pages.
constexpr const char* kHandlerName = "ombravel";

// ---- the interface bundle, answered from the program file ----

void answerResourceRequest(WebKitURISchemeRequest* request, gpointer) {
  const auto answer = answerResource(embeddedResources(), webkit_uri_scheme_request_get_path(request));
  const GObjectRef<GInputStream> stream(
      g_memory_input_stream_new_from_data(answer.bytes.data(), static_cast<gssize>(answer.bytes.size()), nullptr));
  const GObjectRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.bytes.size())));
  const std::string contentType(answer.contentType);
  webkit_uri_scheme_response_set_status(response.get(), answer.status, answer.status == 200 ? "OK" : "Not Found");
  webkit_uri_scheme_response_set_content_type(response.get(), contentType.c_str());
  // Without the header, fetch() sees no content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A view that has not loaded anything has a null address, which counts as a foreign page.
bool isOwnPage(const char* uri) { return uri && std::string_view(uri).starts_with(kOrigin); }

/** The windows show only the program's own pages; links never replace them. */
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Response decisions carry no navigation action, so they are left to WebKit's default before the
  // cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isOwnPage(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    // Requests for a new window end here too, even when they ask for one of the program's own
    // pages.
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// TRUE stops GTK's default handling, which would destroy the window and the web view in it. The
// page therefore keeps running and its state is still there at the next show.
gboolean hideInsteadOfClose(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_widget_hide(window);
  return TRUE;
}

// Unlike the close handler this returns FALSE, so GTK still does its own focus handling after the
// panel is hidden.
gboolean hideOnFocusLoss(GtkWidget* window, GdkEventFocus*, gpointer) {
  gtk_widget_hide(window);
  return FALSE;
}

// Returns null when the resource is missing or cannot be decoded, and the main window then goes
// without an icon of its own.
GObjectRef<GdkPixbuf> programIcon() {
  const auto icon = answerResource(embeddedResources(), "/icon.png");
  if (icon.status != 200) return nullptr;
  const GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  // A failed write closes the loader by itself, so close is called only after a good write. Its
  // result matters as well, since an incomplete image can show up only there.
  if (!gdk_pixbuf_loader_write(loader.get(), icon.bytes.data(), icon.bytes.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  // The pixbuf belongs to the loader, which is released on return, so the caller needs a reference
  // of its own.
  return GObjectRef<GdkPixbuf>(GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader.get()))));
}

GtkWidget* createMainWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Ombravel");
  gtk_window_set_default_size(GTK_WINDOW(window), 1080, 720);
  GdkGeometry minimum{};
  minimum.min_width = 900;
  minimum.min_height = 600;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (const auto icon = programIcon()) gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  return window;
}

/** Wayland gives no window its place; where the compositor offers layer shell (sway, KWin), the panel is a layer surface it places. */
bool panelOnLayerShell() { return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && gtk_layer_is_supported(); }

GtkWidget* createPanelWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Ombravel Timer");
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 440);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  if (panelOnLayerShell()) {
    gtk_layer_init_for_window(GTK_WINDOW(window));
    gtk_layer_set_namespace(GTK_WINDOW(window), "ombravel-panel");
    gtk_layer_set_layer(GTK_WINDOW(window), GTK_LAYER_SHELL_LAYER_TOP);
    // The panel takes the keyboard when it opens (compositors give on-demand surfaces none by
    // themselves), then holds it as a window does: clicking elsewhere takes it away and closes the panel.
    g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget* panel, GdkEventFocus*, gpointer) -> gboolean {
                       gtk_layer_set_keyboard_mode(GTK_WINDOW(panel), GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
                       return FALSE;
                     }),
                     nullptr);
  } else if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
    // An empty title bar of its own: the compositor draws none, and GTK keeps the window's shadow.
    gtk_window_set_titlebar(GTK_WINDOW(window), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  } else {
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  }
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(hideOnFocusLoss), nullptr);
  return window;
}

/** Texts this long (a whole store) are handed over as strings rather than escaped into JSON and parsed again. */
constexpr std::size_t kLargeText = 64 * 1024;

// Looks at the value itself and at an object's direct members, not inside arrays or deeper
// objects. With the limit at 65,536 bytes, an object with a 70,000-byte string member counts, but
// one holding that string two levels down does not and goes through JSON whole.
bool holdsLargeText(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size() >= kLargeText;
  if (!value.is_object()) return false;
  for (const auto& [key, member] : value.items()) {
    if (member.is_string() && member.get_ref<const std::string&>().size() >= kLargeText) return true;
  }
  return false;
}

/** A string the page's bytes take over: it is freed as soon as the page has its own copy. */
GBytes* bytesTakingOver(std::string&& text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    +[](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

/** The value in the page's context; large texts skip the JSON round trip and are moved, not copied, on the way. */
GObjectRef<JSCValue> toPage(JSCContext* context, Json&& value) {
  if (!holdsLargeText(value)) return GObjectRef<JSCValue>(jsc_value_new_from_json(context, jsonText(value).c_str()));
  if (value.is_string()) {
    const std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>> bytes(
        bytesTakingOver(std::move(value.get_ref<std::string&>())));
    return GObjectRef<JSCValue>(jsc_value_new_string_from_bytes(context, bytes.get()));
  }
  GObjectRef<JSCValue> object(jsc_value_new_object(context, nullptr, nullptr));
  for (auto& [key, member] : value.items()) {
    jsc_value_object_set_property(object.get(), key.c_str(), toPage(context, std::move(member)).get());
  }
  return object;
}

/** Where a command's answer goes: the page's JavaScript context and its waiting reply. */
class PendingAnswer {
 public:
  // WebKit lends the message and the reply only for the duration of the signal, but a command may
  // answer later. Both the context and the reply are therefore given references of their own here.
  PendingAnswer(JSCValue* message, WebKitScriptMessageReply* reply)
      : context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), g_object_unref),
        reply_(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref) {}

  /** Main thread only. */
  void send(Result<Json>&& result) const {
    if (result.ok()) {
      webkit_script_message_reply_return_value(reply_.get(), toPage(context_.get(), std::move(result).value()).get());
    } else {
      const std::string failure = failureText(result.code(), result.error());
      webkit_script_message_reply_return_error_message(reply_.get(), failure.c_str());
    }
  }

 private:
  // Shared, so that copies of the answer's callbacks keep one reference between them.
  std::shared_ptr<JSCContext> context_;
  std::shared_ptr<WebKitScriptMessageReply> reply_;
};

struct CommandRequest {
  // The command request as the page wrote it, passed to the router without being parsed here.
  std::string text;
  // A large argument's text, sent apart from the request; empty when the page posted a plain
  // string.
  std::optional<std::string> beside;
};

/** The page posts the request text, or [request text, a large argument's text beside it]. */
std::optional<CommandRequest> commandRequest(JSCValue* message) {
  if (jsc_value_is_string(message)) return CommandRequest{GText(jsc_value_to_string(message)).get(), std::nullopt};
  if (!jsc_value_is_array(message)) return std::nullopt;
  const GObjectRef<JSCValue> length(jsc_value_object_get_property(message, "length"));
  if (!jsc_value_is_number(length.get()) || jsc_value_to_int32(length.get()) != 2) return std::nullopt;
  const GObjectRef<JSCValue> text(jsc_value_object_get_property_at_index(message, 0));
  const GObjectRef<JSCValue> beside(jsc_value_object_get_property_at_index(message, 1));
  if (!jsc_value_is_string(text.get()) || !jsc_value_is_string(beside.get())) return std::nullopt;
  // The large argument (a whole store) gets the parser's padding, so checking it copies nothing.
  return CommandRequest{GText(jsc_value_to_string(text.get())).get(),
                        paddedForParsing(GText(jsc_value_to_string(beside.get())).get())};
}

// The label goes in as a JSON string, which is also a valid JavaScript literal, quotes included.
// Only label is set here; the page has to add emit to the same object before events can reach it.
std::string bridgeScript(const char* label) {
  return "window.__ombravel = { label: " + jsonText(Json(label)) + " };";
}

/** The expression that hands the event to the page's listeners; a page not loaded yet has no emit. */
std::string emitScript(std::string_view event, const Json& payload) {
  return "window.__ombravel && window.__ombravel.emit && window.__ombravel.emit(" + jsonText(Json(event)) + ", " +
         jsonText(payload) + ")";
}

}  // namespace

GtkShell::GtkShell(CommandDispatch dispatch, WindowOptions options) : dispatch_(std::move(dispatch)), options_(options) {}

void GtkShell::createWindows() {
  context_ = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context_, kScheme, answerResourceRequest, nullptr, nullptr);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  main_.window = createMainWindow();
  panel_.window = createPanelWindow();
  createWebView(main_, nullptr);
  // Sharing one web process keeps start-up quick and memory low.
  createWebView(panel_, main_.webView);
  for (View* view : {&main_, &panel_}) {
    g_signal_connect(view->window, "delete-event", G_CALLBACK(hideInsteadOfClose), nullptr);
    gtk_widget_show(GTK_WIDGET(view->webView));
  }
  webkit_web_view_load_uri(main_.webView, (std::string(kOrigin) + "/").c_str());
}

void GtkShell::startPanel() {
  if (panelStarted_) return;
  panelStarted_ = true;
  webkit_web_view_load_uri(panel_.webView, (std::string(kOrigin) + "/panel").c_str());
}

void GtkShell::createWebView(View& view, WebKitWebView* related) {
  const GObjectRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The script runs at document start, before the page's own scripts, so they can read their
  // window's label from the first line on. Frames inside the page do not get it.
  WebKitUserScript* bridge = webkit_user_script_new(bridgeScript(view.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), bridge);
  // The content manager holds its own reference to the script, so the one from its creation is
  // given back.
  webkit_user_script_unref(bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kHandlerName, nullptr);
  // The signal's detail must equal the registered handler name, or messages would not arrive. The
  // handler keeps the address of the View, which therefore has to outlive the web view and must
  // not move.
  g_signal_connect(content.get(), (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(onScriptMessage), &view);

  // A related view shares the main view's web process and automation state.
  auto* webView = G_OBJECT(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                                  content.get(), nullptr)
                                   : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                                  content.get(), "is-controlled-by-automation", options_.automation,
                                                  nullptr));
  view.webView = WEBKIT_WEB_VIEW(webView);
  WebKitSettings* settings = webkit_web_view_get_settings(view.webView);
  // The GPU path draws nothing on displays without a usable GPU (virtual machines, Xvfb);
  // the interface is light enough to draw in software everywhere.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Developer aid: OMBRAVEL_CONSOLE=1 prints the pages' console messages.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("OMBRAVEL_CONSOLE") != nullptr);
  g_signal_connect(webView, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  // The new view still has a floating reference, and adding it to the window takes that over. From
  // here on the window owns the view, and view.webView is a plain pointer.
  gtk_container_add(GTK_CONTAINER(view.window), GTK_WIDGET(webView));
}

gboolean GtkShell::onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer data) {
  auto* view = static_cast<View*>(data);
  // Only the program's own pages may run commands.
  auto request = isOwnPage(webkit_web_view_get_uri(view->webView)) ? commandRequest(message) : std::nullopt;
  if (!request) {
    const std::string failure = failureText(FailureCode::argument, "malformed command request");
    webkit_script_message_reply_return_error_message(reply, failure.c_str());
    return TRUE;
  }
  view->shell->dispatch_(
      view->label, request->text,
      [answer = PendingAnswer(message, reply)](Result<Json> result) {
        // A command may answer from another thread; the page is only touched on the main thread.
        postToMainThread([answer, result = std::move(result)]() mutable { answer.send(std::move(result)); });
      },
      std::move(request->beside));
  return TRUE;
}

GtkWindow* GtkShell::windowNamed(std::string_view label) {
  View* view = viewNamed(label);
  return view ? GTK_WINDOW(view->window) : nullptr;
}

// The result points at a member of this shell, so it is valid as long as the shell is; an unknown
// label gives null.
GtkShell::View* GtkShell::viewNamed(std::string_view label) {
  if (label == main_.label) return &main_;
  if (label == panel_.label) return &panel_;
  return nullptr;
}

void GtkShell::emit(std::string_view event, const Json& payload, std::string_view onlyWindow) {
  // Events may come from any thread; web views are touched on the main thread only.
  postToMainThread([this, window = std::string(onlyWindow), script = emitScript(event, payload) + ";"] {
    runScript(window, script);
  });
}

void GtkShell::deliver(std::string_view event, const Json& payload, std::string_view window,
                       std::function<void(bool received)> received) {
  // The page's emit answers whether a listener took the event.
  const std::string script = "!!(" + emitScript(event, payload) + ");";
  postToMainThread([this, window = std::string(window), script, received = std::move(received)]() mutable {
    View* view = viewNamed(window);
    if (!view) return received(false);
    using Received = std::function<void(bool)>;
    webkit_web_view_evaluate_javascript(
        view->webView, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<Received> told(static_cast<Received*>(data));
          const GObjectRef<JSCValue> value(
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
          (*told)(value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get()));
        },
        new Received(std::move(received)));
  });
}

void GtkShell::runScript(std::string_view onlyWindow, const std::string& script) {
  for (View* view : {&main_, &panel_}) {
    // An empty name sends the script to both views, and a name that matches no label reaches
    // neither.
    if (!onlyWindow.empty() && onlyWindow != view->label) continue;
    // There is no callback, so the script's result and any error it throws are discarded.
    webkit_web_view_evaluate_javascript(view->webView, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
}

void GtkShell::showMainWindow() {
  gtk_window_deiconify(GTK_WINDOW(main_.window));
  present(main_.window);
}

/**
 * Shows the window and brings it forward. X11 window managers trust the server's time of the
 * request; Wayland compositors an activation token, which GTK sends with its next focus request.
 */
void GtkShell::present(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  if (GDK_IS_WAYLAND_DISPLAY(display) && !activationToken_.empty()) {
    gdk_wayland_display_set_startup_notification_id(display, activationToken_.c_str());
  }
  activationToken_.clear();
  gtk_widget_show(window);
  GdkWindow* surface = gtk_widget_get_window(window);
  const guint32 time = surface && GDK_IS_X11_WINDOW(surface) ? gdk_x11_get_server_time(surface) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(GTK_WINDOW(window), time);
}

void GtkShell::togglePanel(std::optional<ScreenRect> click) {
  if (click) trayArea_ = click;
  startPanel();  // shown before the main window has started
  if (gtk_widget_get_visible(panel_.window)) {
    gtk_widget_hide(panel_.window);
    return;
  }
  // A layer surface asks for the keyboard as it opens, and holds it on demand once given (createPanelWindow).
  if (gtk_layer_is_layer_window(GTK_WINDOW(panel_.window))) {
    gtk_layer_set_keyboard_mode(GTK_WINDOW(panel_.window), GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
  }
  placePanel();
  gtk_widget_show(panel_.window);
  // Some window managers place a newly mapped window themselves; moving it once mapped wins.
  placePanel();
  present(panel_.window);
}

/**
 * Beside the tray icon, whole inside its monitor's work area; that area's top-right corner before any click.
 * On layer shell: against the monitor's edge nearer the icon, where the compositor keeps it clear of the bars.
 */
void GtkShell::placePanel() {
  GdkDisplay* display = gtk_widget_get_display(panel_.window);
  GdkWindow* surface = gtk_widget_get_window(panel_.window);
  GdkMonitor* monitor = trayArea_ ? gdk_display_get_monitor_at_point(display, trayArea_->x, trayArea_->y) : nullptr;
  if (!monitor && surface) monitor = gdk_display_get_monitor_at_window(display, surface);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(panel_.window), &width, &height);
  const auto icon = trayArea_ ? std::optional(ScreenArea{trayArea_->x, trayArea_->y, trayArea_->width, trayArea_->height})
                              : std::nullopt;
  GtkWindow* panel = GTK_WINDOW(panel_.window);
  if (gtk_layer_is_layer_window(panel)) {
    GdkRectangle whole{};
    gdk_monitor_get_geometry(monitor, &whole);
    const PanelEdge edge = panelEdge(icon, {width, height}, {whole.x, whole.y, whole.width, whole.height});
    gtk_layer_set_monitor(panel, monitor);
    gtk_layer_set_anchor(panel, GTK_LAYER_SHELL_EDGE_BOTTOM, edge.bottom);
    gtk_layer_set_anchor(panel, GTK_LAYER_SHELL_EDGE_TOP, !edge.bottom);
    gtk_layer_set_anchor(panel, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
    gtk_layer_set_margin(panel, GTK_LAYER_SHELL_EDGE_LEFT, edge.left);
    return;
  }
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  const PanelCorner corner = panelPosition(icon, {width, height}, {work.x, work.y, work.width, work.height});
  gtk_window_move(panel, corner.x, corner.y);
}

// An unknown label is ignored, and hiding a window that is already hidden changes nothing.
void GtkShell::hideWindow(std::string_view label) {
  if (View* view = viewNamed(label)) gtk_widget_hide(view->window);
}

void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kAppName).c_str());
  webkit_application_info_set_version(info, OMBRAVEL_VERSION_MAJOR, OMBRAVEL_VERSION_MINOR,
                                      OMBRAVEL_VERSION_PATCH);
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference to the information, so the creation reference is released
  // here.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer shellData) {
                     auto* owner = static_cast<GtkShell*>(shellData);
                     owner->showMainWindow();
                     // The automation client is given the existing main view instead of a new one,
                     // so it drives the real window, which has just been shown. WebKit expects
                     // this view to have been created with "is-controlled-by-automation" set, as
                     // createWebView does when the option is on.
                     return GTK_WIDGET(owner->main_.webView);
                   }),
                   shell);
}

}  // namespace ombravel::platform
