// Ombravel's start-up, step by step; the event loop then runs until the user quits.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <string>

#include "activity/activity_log.h"
#include "api/api_service.h"
#include "api/timer_cli.h"
#include "app/app_state.h"
#include "app/quit.h"
#include "app/register_commands.h"
#include "base/app_info.h"
#include "base/base64.h"
#include "build_settings.h"
#include "store/store_file.h"
#include "tray/tray_refresh.h"
#include "updates/updates.h"
#include "platform/activity_sampler.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/global_shortcut.h"
#include "platform/gnome_keybindings.h"
#include "platform/linux/dialogs.h"
#include "platform/linux/windows.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "platform/tray.h"
#include "sync/folder_watch.h"
#include "sync/sync_cli.h"
#include "sync/sync_commands.h"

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

/**
 * The token the launcher gave this process for bringing its window forward: xdg-activation's
 * on Wayland, startup notification's on X11. Taken out of the environment, so that the
 * programs this one starts do not inherit it.
 */
std::string takeActivationToken() {
  std::string token;
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (const char* value = g_getenv(name); value && *value && token.empty()) token = value;
  }
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  return token;
}

/** How long a start in the tray waits for a tray to show the icon: panels may start after the program. */
constexpr auto kTrayWait = std::chrono::seconds(4);

/** A start in the tray with no tray on the desktop would leave nothing visible: the main window shows instead. */
platform::Timer::Handle showMainWindowUnlessInTray(platform::Timer& timer, platform::GtkShell& windows,
                                                   const platform::Tray& tray) {
  return timer.after(kTrayWait, [&windows, &tray] {
    if (!tray.shown()) windows.showMainWindow();
  });
}

int run(int argc, char** argv, std::atomic<bool>& relaunch) {
  // Beyond a file-size limit a write should fail with an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::returnLargeBlocksToTheSystem();

  // "ombravel timer …" talks to the running program and never opens a window.
  if (argc > 1 && std::strcmp(argv[1], "timer") == 0) {
    return api::runTimerCommand({argv + 2, argv + argc}, platform::SingleInstance::toggleTimer);
  }

  // "ombravel sync …" changes the sync settings, which a running program watches.
  if (argc > 1 && std::strcmp(argv[1], "sync") == 0) return sync::runSyncCommand({argv + 2, argv + argc});

  const Options options = readOptions(argc, argv);
  // Read before GTK, which takes DESKTOP_STARTUP_ID for itself.
  const std::string activationToken = takeActivationToken();
  // The program's name is its app id: Wayland desktops match the window to the desktop entry
  // by it. On X11 the window's class stays "Ombravel", the entry's StartupWMClass.
  g_set_prgname(std::string(kAppId).c_str());
  // A native Wayland client where the session has a Wayland display: under XWayland idle time
  // would see only the input of other X clients.
  gdk_set_allowed_backends("wayland,x11");
  if (!gtk_init_check(&argc, &argv)) return startupFailed("cannot open the display");
  gdk_set_program_class(std::string(kAppName).c_str());

  // 1. One program per user: a later launch brings this one's main window forward and ends.
  //    The windows exist before any hand-over can arrive, since both wait for the main loop.
  platform::GtkShell* shell = nullptr;
  std::unique_ptr<platform::SingleInstance> instance;
  if (!options.automation) {
    auto claimed = platform::SingleInstance::claim([&shell](const HandOver& request) {
      if (!shell) return;
      if (request.ask == HandOver::Ask::ToggleTimer) return shell->emit("shortcut-pressed", nullptr, "main");
      shell->useActivationToken(request.activationToken);
      shell->showMainWindow();
    }, activationToken);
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
  activityLog.prune(platform::Clock::system().nowMs());

  // 4. Shared state, the windows and the command handlers. The windows stay hidden until
  //    start-up has succeeded; their pages load once the loop runs.
  AppState state(dataDir.value());
  CommandRouter router;
  if (g_getenv("OMBRAVEL_TRACE")) router.enableTrace();
  platform::GtkShell windows(
      [&router](std::string_view window, std::string_view request, Reply answer, std::optional<std::string> beside) {
        router.dispatch(window, request, std::move(answer), std::move(beside));
      },
      {.automation = options.automation});
  // At quit a check or download is cancelled, so the worker it runs on ends in time.
  Updater updater(updateSettings(options.automation));
  const auto timer = platform::Timer::create();
  QuitHandshake quit(windows, *timer, /*windowCount=*/2, [&updater] { updater.cancel(); },
                     [] { platform::postToMainThread(gtk_main_quit); });

  // 5. The tray icon and its menu.
  auto tray = platform::Tray::create({
      .leftClick = [&windows](std::optional<platform::ScreenRect> click) { windows.togglePanel(click); },
      .showTimer = [&windows] { windows.togglePanel(std::nullopt); },
      .openMain = [&windows] { windows.showMainWindow(); },
      .quit = [&quit] { quit.request(); },
      .activationToken = [&windows](const std::string& token) { windows.useActivationToken(token); },
  });
  if (!tray.ok()) return startupFailed(tray.error());
  platform::Tray& trayIcon = *tray.value();
  // The services the commands use, then the worker that runs the slow ones: it stops first.
  api::ApiService api(dataDir.value(), windows);
  const auto sampler = platform::ActivitySampler::create();
  const auto notifications = platform::Notifications::create([&windows] { windows.showMainWindow(); });
  const auto shortcut = platform::GlobalShortcut::create([&windows] { windows.emit("shortcut-pressed", nullptr, "main"); });
  sync::SyncFolder syncFolder(dataDir.value());
  CommandWorker worker;
  const auto gnomeKeybindings = platform::GnomeKeybindings::create();
  const auto program = platform::programPath();
  registerCommands(router, {
      .state = state,
      .windows = windows,
      .quit = quit,
      .tray = trayIcon,
      .api = api,
      .worker = worker,
      .activityLog = activityLog,
      .sampler = *sampler,
      .notifications = *notifications,
      .shortcut = *shortcut,
      .keyboardSettings = keyboardSettingsDesktop(g_getenv("XDG_CURRENT_DESKTOP"), g_getenv("SWAYSOCK")),
      .gnomeKeybindings = gnomeKeybindings.get(),
      .program = program.ok() ? program.value().string() : "ombravel",
      .updater = updater,
      .relaunch = relaunch,
      .syncFolder = syncFolder,
  });
  windows.createWindows();
  shell = &windows;

  // 6. Load the store once so the tray is right from the start; the interface reports load errors itself.
  (void)loadStoreText(state);

  // 7. Show the main window unless started in the tray, and then too when no tray shows the icon.
  if (!options.hidden && !options.automation) {
    windows.useActivationToken(activationToken);
    windows.showMainWindow();
  }
  const auto trayWait = options.hidden && !options.automation ? showMainWindowUnlessInTray(*timer, windows, trayIcon)
                                                                : platform::Timer::Handle();

  // 8. Other programs may reach the timer through the local API, when it is switched on.
  api.restartListener();

  // 9. The tray follows the running timer once a second.
  TrayTicker ticker(state, trayIcon, *timer);

  // 10. The main window merges the sync folder's changes as they arrive.
  sync::FolderWatch syncWatch(syncFolder, [&windows] { windows.emit("sync-folder-changed", nullptr, "main"); });

  // 11. Ending the session or Ctrl+C quits like the menu does, so pending changes are saved.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(signal, +[](gpointer handshake) -> gboolean {
      static_cast<QuitHandshake*>(handshake)->request();
      return G_SOURCE_CONTINUE;
    }, &quit);
  }

  // 12. Run until the user quits.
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
