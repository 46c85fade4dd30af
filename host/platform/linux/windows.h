#pragma once
// The two windows and their web views on GTK and WebKitGTK: the interface served from
// the embedded bundle on the ombravel: scheme, commands in, events out.
//
// Threads: made, used and destroyed on the main thread, except emit and deliver (any thread). Commands
// may answer from any thread: the answer is handed to the page on the main thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "bridge/shell.h"
#include "platform/tray.h"

namespace ombravel::platform {

struct WindowOptions {
  /** Lets WebKitWebDriver drive the program in end-to-end tests. */
  bool automation = false;
};

/**
 * Runs a page's command request from the window with this label and answers it exactly once,
 * from any thread; `beside` is a large text argument sent beside the request.
 */
using CommandDispatch = std::function<void(std::string_view window, std::string_view request,
                                           std::function<void(Result<Json>)> answer, std::optional<std::string> beside)>;

class GtkShell final : public Shell {
 public:
  GtkShell(CommandDispatch dispatch, WindowOptions options);
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  /** Creates the main window and the tray panel, both hidden, and starts loading the main window's page. */
  void createWindows();

  void emit(std::string_view event, const Json& payload, std::string_view onlyWindow = {}) override;
  void deliver(std::string_view event, const Json& payload, std::string_view window,
               std::function<void(bool received)> received) override;
  void showMainWindow() override;
  void hideWindow(std::string_view label) override;
  void startPanel() override;

  /** The window with this label, or null. */
  GtkWindow* windowNamed(std::string_view label);

  /** Shows the tray panel next to the icon, or hides it when it is showing; click is where the icon was used. */
  void togglePanel(std::optional<ScreenRect> click);

  /**
   * The token that lets the next window shown come to the front on Wayland, where the
   * compositor brings forward only windows the user asked for; "" for none. Used once.
   */
  void useActivationToken(std::string token) { activationToken_ = std::move(token); }

 private:
  struct View {
    const char* label;
    GtkShell* shell;
    GtkWidget* window = nullptr;
    WebKitWebView* webView = nullptr;
  };

  void createWebView(View& view, WebKitWebView* related);
  void placePanel();
  void present(GtkWidget* window);
  View* viewNamed(std::string_view label);
  void runScript(std::string_view onlyWindow, const std::string& script);
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer view);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer shell);

  CommandDispatch dispatch_;
  WindowOptions options_;
  WebKitWebContext* context_ = nullptr;
  View main_{"main", this};
  View panel_{"panel", this};
  std::optional<ScreenRect> trayArea_;  // where the tray icon was last used
  std::string activationToken_;
  bool panelStarted_ = false;
};

}  // namespace ombravel::platform
