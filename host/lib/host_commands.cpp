/*
 * Binds command names to the host's work. A handler reads its arguments, calls the store, file,
 * tray, quit, window, update or notification code, and hands back a JSON value or a failure with
 * its error text. Handlers hold references to the objects passed in at registration, so those must
 * live as long as the router can dispatch. A saved store or a changed nudge also refreshes the
 * tray and emits an event, which is how other windows learn of it.
 */
#include "lib/host_commands.h"

#include "lib/base64.h"
#include "lib/file_services.h"
#include "lib/store_file.h"
#include "lib/tray_refresh.h"

namespace ombravel {

namespace {

/** Byte strings cross the channel as Base64 text: a JSON list of numbers is many times larger and slower. */
Json byteArray(const Bytes& bytes) { return Json(toBase64(bytes)); }

// For commands with nothing to return: success becomes null, and a failure keeps its error text.
Result<Json> done(const Status& status) {
  return status.ok() ? Result<Json>(nullptr) : Result<Json>::failure(status.error());
}

void registerStoreCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray) {
  router.add("load_store", [&state](const Call&) -> Result<Json> {
    auto loaded = loadStore(state);
    if (!loaded.ok()) return Result<Json>::failure(loaded.error());
    Json answer = Json::object();
    answer["rev"] = loaded.value().rev;
    // Moved, since the loaded result is not used again and the store text would otherwise be
    // copied whole.
    answer["json"] = std::move(loaded.value().json);
    return answer;
  });
  router.add("set_store", [&state, &shell, &tray](const Call& call) -> Result<Json> {
    // The reference keeps the returned temporary alive until the handler ends.
    const std::string& json = call.args.text("json");
    const auto baseRev = call.args.unsigned64("baseRev");
    const auto rev = setStore(state, json, baseRev);
    // A refused save returns here, before the tray refresh and the event, so windows are not told
    // of a change that did not happen.
    if (!rev.ok()) return Result<Json>::failure(rev.error());
    refreshTray(state, tray, nowMs());
    // The event carries the name of the window that saved, so a listener can tell its own save
    // from another window's.
    shell.emit("store-changed", std::string(call.window));
    // A backup problem does not fail the command: the save stands, its new revision is still the
    // answer, and the notice goes out as an event of its own.
    if (const auto notice = takeBackupNotice(state)) shell.emit("backup-failed", *notice, "main");
    return Json(rev.value());
  });
}

void registerFileCommands(CommandRouter& router, AppState& state) {
  // The handlers capture this reference, which ties them to state.dataDir itself and not to a
  // local of this function, so they stay valid after it returns for as long as the state lives.
  const auto& dataDir = state.dataDir;
  router.add("data_dir", [&dataDir](const Call&) -> Result<Json> { return Json(pathText(dataDir)); });
  router.add("read_logo", [&dataDir](const Call&) -> Result<Json> {
    const auto logo = readLogo(dataDir);
    // Having no logo is an ordinary answer, null, and not a failure.
    return logo ? byteArray(*logo) : Json(nullptr);
  });
  router.add("save_logo", [&dataDir](const Call& call) -> Result<Json> {
    const auto bytes = call.args.bytes("bytes");
    return done(saveLogo(dataDir, bytes));
  });
  // removeLogo returns nothing, so this command has no failure to pass on.
  router.add("remove_logo", [&dataDir](const Call&) -> Result<Json> {
    removeLogo(dataDir);
    return Json(nullptr);
  });
  router.add("file_invoice", [&dataDir](const Call& call) -> Result<Json> {
    const auto name = call.args.fileName("name");
    const auto bytes = call.args.bytes("bytes");
    const auto overwrite = call.args.flag("overwrite");
    auto path = fileInvoice(dataDir, name, bytes, overwrite);
    return path.ok() ? Result<Json>(Json(std::move(path).value())) : Result<Json>::failure(path.error());
  });
  router.add("read_file", [](const Call& call) -> Result<Json> {
    const auto path = call.args.fileName("path");
    const auto bytes = readUserFile(path);
    return bytes.ok() ? Result<Json>(byteArray(bytes.value())) : Result<Json>::failure(bytes.error());
  });
  router.add("write_file", [](const Call& call) -> Result<Json> {
    const auto path = call.args.fileName("path");
    const auto bytes = call.args.bytes("bytes");
    return done(writeUserFile(path, bytes));
  });
}

/** The nudge is the interface's JSON text, kept as it is; the host never reads it. */
void registerTrayCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray) {
  router.add("set_nudge", [&state, &shell, &tray](const Call& call) -> Result<Json> {
    const auto nudge = call.args.textOrNull("nudge");
    const auto badge = call.args.flag("badge");
    const bool changed = state.nudgeText.with([&](std::optional<std::string>& current) {
      // Compared before the assignment, while the old text is still there. Two equal texts, or
      // none before and none now, count as no change.
      const bool differs = current != nudge;
      current = nudge;
      state.badge.set(badge);
      return differs;
    });
    if (changed) {
      refreshTray(state, tray, nowMs());
      // Null tells the windows that the nudge was withdrawn.
      shell.emit("nudge-changed", nudge ? Json(*nudge) : Json(nullptr));
    }
    return Json(nullptr);
  });
  // Answers in the same form as the nudge-changed event, text or null, so a window that was not
  // listening at the time can catch up.
  router.add("get_nudge", [&state](const Call&) -> Result<Json> {
    const auto nudge = state.nudgeText.get();
    return nudge ? Json(*nudge) : Json(nullptr);
  });
  // Some desktops show no tray icons at all; the main window then says so once.
  router.add("tray_shown", [&tray](const Call&) -> Result<Json> { return Json(tray.shown()); });
}

void registerQuitCommands(CommandRouter& router, QuitHandshake& quit) {
  // The null answer means that the request was passed to the handshake, not that the program has
  // quit.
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
  // Takes the window from the call and not from an argument, so a window can hide only itself.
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

void registerUpdateCommands(CommandRouter& router, Updater& updater, CommandWorker& worker, QuitHandshake& quit,
                            std::atomic<bool>& relaunch) {
  // The handler only builds the job. The job captures the updater and nothing of the call, so it
  // does not depend on the request still being there when the worker runs it.
  router.addOnWorker("update_check", worker, [&updater](const Call&) -> Job { return [&updater] { return updater.check(); }; });
  router.addOnWorker("update_install", worker, [&updater](const Call&) -> Job {
    return [&updater] { return done(updater.install()); };
  });
  router.add("update_source", [&updater](const Call&) -> Result<Json> {
    return Json(updater.updatesItself() ? "feed" : "system");
  });
  router.add("relaunch", [&quit, &relaunch](const Call&) -> Result<Json> {
    // Set before the quit is requested, so that code acting on the quit already finds the flag.
    // The other way round, the program could end without starting again.
    relaunch = true;
    quit.request();
    return Json(nullptr);
  });
}

void registerNotificationCommands(CommandRouter& router, platform::Notifications& notifications) {
  router.add("notification_allowed", [&notifications](const Call&) -> Result<Json> { return Json(notifications.allowed()); });
  router.add("notification_show", [&notifications](const Call& call) -> Result<Json> {
    // Both texts are read before anything is shown, so a missing body fails the command and no
    // half-filled notification appears.
    const auto title = call.args.text("title");
    const auto body = call.args.text("body");
    notifications.show(title, body);
    return Json(nullptr);
  });
}

// Update and notification commands are not included and need their own registration calls. Names
// must stay distinct across all groups, since the router lets a later handler replace an earlier
// one.
void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell, QuitHandshake& quit,
                          platform::Tray& tray) {
  registerStoreCommands(router, state, shell, tray);
  registerFileCommands(router, state);
  registerTrayCommands(router, state, shell, tray);
  registerQuitCommands(router, quit);
  registerWindowCommands(router, shell);
}

}  // namespace ombravel
