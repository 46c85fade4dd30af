// The least a two-window WebKitGTK program does with the document, as a yardstick for the
// real one: a main window and a hidden panel, related views sharing one web process, each
// loading a page that receives the stored text and parses it with JSON.parse, and nothing
// more. It prints trace lines like the program's own (OMBRAVEL_TRACE=1), always:
//
//   ombravel-trace <monotonic ms> <window> load_store   the page asked for the text
//   ombravel-trace <monotonic ms> <window> drawn        the page painted after parsing it
//
// Usage: bare_webviews STORE_FILE [--fetch] [--hidden]
//   By default each page asks for the text through a script message handler, the channel
//   the program uses, and gets it back as a plain string; --fetch has it fetch the text
//   from the custom scheme instead. --hidden leaves the main window hidden too.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string storeText;

const char* const kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>bare</title>
<style>body { font: 14px sans-serif; margin: 24px; } li { margin: 2px 0; }</style></head>
<body><h1>Loading</h1><ul id="rows"></ul>
<script>
const label = location.pathname.startsWith('/panel') ? 'panel' : 'main';
const channel = window.webkit.messageHandlers.bare;
async function text() {
  if (location.search.includes('fetch')) {
    channel.postMessage(JSON.stringify({ label, event: 'load_store', via: 'fetch' }));
    return (await fetch('bare://app/store')).text();
  }
  return channel.postMessage(JSON.stringify({ label, event: 'load_store' }));
}
text().then((json) => {
  // Kept, as a program keeps the document it shows.
  const store = (window.store = json.trim() === '' ? { entries: [] } : JSON.parse(json));
  document.querySelector('h1').textContent = `${store.entries.length} entries`;
  const rows = document.getElementById('rows');
  for (const entry of store.entries.slice(-30)) {
    const row = document.createElement('li');
    row.textContent = `${new Date(entry.start).toISOString()} ${entry.notes}`;
    rows.append(row);
  }
  requestAnimationFrame(() => setTimeout(() => channel.postMessage(JSON.stringify({ label, event: 'drawn' }))));
});
</script></body></html>
)";

double monotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void answer(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const bool store = path == "/store";
  // The text stays owned by storeText, which lives as long as the program.
  GInputStream* stream = store ? g_memory_input_stream_new_from_data(storeText.data(), storeText.size(), nullptr)
                               : g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
  webkit_uri_scheme_request_finish(request, stream, -1, store ? "application/json" : "text/html");
  g_object_unref(stream);
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(message);
  const std::string request(text);
  g_free(text);
  const auto field = [&](const char* name) {
    const std::string key = std::string("\"") + name + "\":\"";
    const auto from = request.find(key);
    if (from == std::string::npos) return std::string();
    const auto begin = from + key.size();
    return request.substr(begin, request.find('"', begin) - begin);
  };
  const std::string event = field("event");
  std::fprintf(stderr, "ombravel-trace %.1f %s %s\n", monotonicMs(), field("label").c_str(), event.c_str());
  JSCValue* value = event == "load_store" && field("via") != "fetch"
                        ? jsc_value_new_string(jsc_value_get_context(message), storeText.c_str())
                        : jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

WebKitWebView* newView(WebKitWebContext* context, WebKitWebView* related) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(onMessage), nullptr);
  auto* view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                      "user-content-manager", content, nullptr)
                                       : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                      "user-content-manager", content, nullptr));
  g_object_unref(content);
  // As in the program: software drawing, which works on every display.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 2) {
    std::fprintf(stderr, "usage: bare_webviews STORE_FILE [--fetch] [--hidden]\n");
    return 2;
  }
  bool fetch = false, hidden = false;
  for (int i = 2; i < argc; ++i) {
    fetch = fetch || std::strcmp(argv[i], "--fetch") == 0;
    hidden = hidden || std::strcmp(argv[i], "--hidden") == 0;
  }
  std::ifstream file(argv[1], std::ios::binary);
  storeText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "bare", answer, nullptr, nullptr);

  GtkWidget* main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(main), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(main), 1080, 720);
  gtk_window_set_position(GTK_WINDOW(main), GTK_WIN_POS_CENTER);
  GtkWidget* panel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(panel), 320, 440);
  gtk_window_set_decorated(GTK_WINDOW(panel), FALSE);

  WebKitWebView* mainView = newView(context, nullptr);
  WebKitWebView* panelView = newView(context, mainView);
  for (auto [window, view] : {std::pair{main, mainView}, std::pair{panel, panelView}}) {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  }
  const std::string query = fetch ? "?fetch" : "";
  webkit_web_view_load_uri(mainView, ("bare://app/" + query).c_str());
  webkit_web_view_load_uri(panelView, ("bare://app/panel" + query).c_str());
  if (!hidden) gtk_widget_show(main);
  gtk_main();
  return 0;
}
