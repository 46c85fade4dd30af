// Ombravel's start-up, step by step; the event loop then runs until the user quits.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <string>

#include "activity/activity_commands.h"
#include "api/api_commands.h"
#include "api/api_service.h"
#include "api/timer_cli.h"
#include "build_settings.h"
#include "lib/app_state.h"
#include "lib/host_commands.h"
#include "lib/keyboard_shortcut_commands.h"
#include "lib/quit.h"
#include "lib/store_file.h"
#include "lib/tray_refresh.h"
#include "lib/base64.h"
#include "lib/updates.h"
#include "platform/data_folder.h"
#include "platform/activity_sampler.h"
#include "platform/global_shortcut.h"
#include "platform/gnome_keybindings.h"
#include "platform/linux/desktop_commands.h"
#include "platform/linux/dialogs.h"
#include "platform/linux/system_fonts.h"
#include "platform/linux/windows.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/tray.h"

namespace {

using namespace ombravel;

struct Options {
  bool hidden = false;      // start in the tray, as autostart does
  bool automation = false;  // driven by WebKitWebDriver in end-to-end tests
};

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hidden") == 0) options.hidden = true;
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  return options;
}

/** This build's feed and key; the end-to-end tests point them at their own server through the environment. */
UpdateSettings updateSettings(bool automation) {
  const auto setting = [automation](const char* variable, const char* built) -> std::string {
    const char* given = automation ? g_getenv(variable) : nullptr;
    return given ? given : built;
  };
  const auto key = fromBase64(setting("OMBRAVEL_UPDATE_KEY", kUpdateKey));
  const auto program = platform::programPath();
  return {setting("OMBRAVEL_UPDATE_FEED", kUpdateFeed), key ? std::string(key->begin(), key->end()) : "",
          automation && g_getenv("OMBRAVEL_UPDATE_CA") ? g_getenv("OMBRAVEL_UPDATE_CA") : "",
          program.ok() ? program.value() : std::filesystem::path(),
          std::to_string(OMBRAVEL_VERSION_MAJOR) + "." + std::to_string(OMBRAVEL_VERSION_MINOR) + "." +
              std::to_string(OMBRAVEL_VERSION_PATCH)};
}

/** Says why start-up stopped: on standard error, and in a message box once a display is open. */
/** A failure text as a sentence of its own, for a dialog: a capital first letter and a full stop. */
std::string asSentence(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
  if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
  return text;
}

int startupFailed(const std::string& error) {
  std::fprintf(stderr, "error while running Ombravel: %s\n", error.c_str());
  if (gdk_display_get_default()) platform::showStartupFailure(asSentence(error));
  return 1;
}

int run(int argc, char** argv, std::atomic<bool>& relaunch) {
  // Beyond a file-size limit a write should fail with an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::returnLargeBlocksToTheSystem();

  // "ombravel timer …" talks to the running program and never opens a window.
  if (argc > 1 && std::strcmp(argv[1], "timer") == 0) {
    return api::runTimerCommand({argv + 2, argv + argc}, platform::SingleInstance::toggleTimer);
  }

  const Options options = readOptions(argc, argv);
  if (!gtk_init_check(&argc, &argv)) return startupFailed("cannot open the display");

  // 1. One program per user: a later launch brings this one's main window forward and ends.
  //    The windows exist before any hand-over can arrive, since both wait for the main loop.
  platform::GtkShell* shell = nullptr;
  std::unique_ptr<platform::SingleInstance> instance;
  if (!options.automation) {
    auto claimed = platform::SingleInstance::claim([&shell](platform::SingleInstance::Request request) {
      if (!shell) return;
      if (request == platform::SingleInstance::Request::Activate) shell->showMainWindow();
      if (request == platform::SingleInstance::Request::ToggleTimer) shell->emit("shortcut-pressed", nullptr, "main");
    });
    if (!claimed.ok()) return startupFailed(claimed.error());
    if (claimed.value()->role() == platform::SingleInstance::Role::HandedOver) return 0;
    instance = std::move(claimed).value();
  }

  // 2. The data folder, created with its parents, and one program on it: a copy in another
  //    session or on another computer sharing the folder would overwrite this one's saves.
  auto dataDir = platform::resolveDataFolder();
  if (!dataDir.ok()) return startupFailed(dataDir.error());
  const auto dataLock = platform::DataFolderLock::take(dataDir.value());
  if (!dataLock.ok()) return startupFailed(dataLock.error());

  // 3. Activity older than the days kept goes first.
  activity::ActivityLog activityLog(dataDir.value() / "Activity");
  activityLog.prune(nowMs());

  // 4. Shared state, the windows and the command handlers. The windows stay hidden until
  //    start-up has succeeded; their pages load once the loop runs.
  AppState state(dataDir.value());
  CommandRouter router;
  if (g_getenv("OMBRAVEL_TRACE")) router.enableTrace();
  platform::GtkShell windows(router, {.automation = options.automation});
  // At quit a check or download is cancelled, so the worker it runs on ends in time.
  Updater updater(updateSettings(options.automation));
  QuitHandshake quit(windows, /*windowCount=*/2, [&updater] { updater.cancel(); },
                     [] { platform::postToMainThread(gtk_main_quit); });

  // 5. The tray icon and its menu.
  auto tray = platform::Tray::create({
      .leftClick = [&windows](std::optional<platform::ScreenRect> click) { windows.togglePanel(click); },
      .showTimer = [&windows] { windows.togglePanel(std::nullopt); },
      .openMain = [&windows] { windows.showMainWindow(); },
      .quit = [&quit] { quit.request(); },
  });
  if (!tray.ok()) return startupFailed(tray.error());
  platform::Tray& trayIcon = *tray.value();
  // The services the commands use, then the worker that runs the slow ones: it stops first.
  api::ApiService api(dataDir.value(), windows);
  const auto sampler = platform::ActivitySampler::create();
  const auto notifications = platform::Notifications::create([&windows] { windows.showMainWindow(); });
  const auto shortcut = platform::GlobalShortcut::create([&windows] { windows.emit("shortcut-pressed", nullptr, "main"); });
  CommandWorker worker;
  registerHostCommands(router, state, windows, quit, trayIcon);
  platform::registerDialogCommands(router, windows);
  platform::registerSystemFontCommands(router);
  api::registerApiCommands(router, api, worker);
  activity::registerActivityCommands(router, activityLog, *sampler);
  registerNotificationCommands(router, *notifications);
  platform::registerDesktopCommands(router, *shortcut);
  const auto gnomeKeybindings = platform::GnomeKeybindings::create();
  const auto program = platform::programPath();
  registerKeyboardShortcutCommands(router, keyboardSettingsDesktop(g_getenv("XDG_CURRENT_DESKTOP"), g_getenv("SWAYSOCK")),
                                   gnomeKeybindings.get(), program.ok() ? program.value().string() : "ombravel");
  registerUpdateCommands(router, updater, worker, quit, relaunch);
  windows.createWindows();
  shell = &windows;

  // 6. Load the store once so the tray is right from the start; the interface reports load errors itself.
  (void)loadStoreText(state);

  // 7. Show the main window unless started in the tray.
  if (!options.hidden && !options.automation) windows.showMainWindow();

  // 8. Other programs may reach the timer through the local API, when it is switched on.
  api.restartListener();

  // 9. The tray follows the running timer once a second.
  TrayTicker ticker(state, trayIcon);

  // 10. Ending the session or Ctrl+C quits like the menu does, so pending changes are saved.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, +[](gpointer handshake) -> gboolean {
      static_cast<QuitHandshake*>(handshake)->request();
      return G_SOURCE_CONTINUE;
    }, &quit);
  }

  // 11. Run until the user quits.
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before an update can replace the file, which then no longer has this name.
  const auto program = platform::programPath();
  std::atomic<bool> relaunch{false};
  const int status = run(argc, argv, relaunch);
  // After an update: everything is saved and released; the new program takes over.
  if (relaunch) {
    if (program.ok()) execv(program.value().c_str(), argv);
    std::perror("error while running Ombravel: cannot start the updated program");
  }
  return status;
}
