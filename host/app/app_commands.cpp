#include "app/app_commands.h"

namespace ombravel {

namespace {

void registerQuitCommands(CommandRouter& router, QuitHandshake& quit) {
  router.add("quit", [&quit](const Call&) -> Result<Json> {
    quit.request();
    return Json(nullptr);
  });
  router.add("quit_ready", [&quit](const Call&) -> Result<Json> {
    quit.windowReady();
    return Json(nullptr);
  });
}

void registerWindowCommands(CommandRouter& router, Shell& shell) {
  router.add("show_main", [&shell](const Call&) -> Result<Json> {
    shell.showMainWindow();
    return Json(nullptr);
  });
  router.add("window_hide", [&shell](const Call& call) -> Result<Json> {
    shell.hideWindow(call.window);
    return Json(nullptr);
  });
  // The main window has drawn its first frame, or has mounted when started hidden.
  router.add("start_panel", [&shell](const Call&) -> Result<Json> {
    shell.startPanel();
    return Json(nullptr);
  });
  // Only for the trace (OMBRAVEL_TRACE=1): start-up benchmarks wait for the first painted frame.
  router.add("drawn", [](const Call&) -> Result<Json> { return Json(nullptr); });
}

}  // namespace

void registerAppCommands(CommandRouter& router, Shell& shell, QuitHandshake& quit) {
  registerQuitCommands(router, quit);
  registerWindowCommands(router, shell);
}

}  // namespace ombravel
