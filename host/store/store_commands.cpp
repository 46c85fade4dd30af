/*
 * Connects the page's load and save requests to the store file; a save reaches the tray and
 * windows only after setStore succeeds.
 */
#include "store/store_commands.h"

#include "store/store_file.h"
#include "tray/tray_refresh.h"

namespace ombravel {

// The handlers keep references, so state, shell and tray must outlive every call through the
// router.
void registerStoreCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray) {
  router.add("load_store", [&state](const Call&) -> Result<Json> {
    auto loaded = loadStore(state);
    if (!loaded.ok()) return Result<Json>::failure(loaded.error());
    Json answer = Json::object();
    answer["rev"] = loaded.value().rev;
    answer["json"] = std::move(loaded.value().json);
    return answer;
  });
  router.add("set_store", [&state, &shell, &tray](const Call& call) -> Result<Json> {
    const std::string& json = call.args.text("json");
    const auto baseRev = call.args.unsigned64("baseRev");
    const auto rev = setStore(state, json, baseRev);
    if (!rev.ok()) return Result<Json>::failureOf(rev);
    refreshTray(state, tray, state.clock.nowMs());
    shell.emit("store-changed", std::string(call.window));
    // The save already stands here, so a backup notice goes out as an event and the answer still
    // carries the new rev.
    if (const auto notice = takeBackupNotice(state)) shell.emit("backup-failed", *notice, "main");
    return Json(rev.value());
  });
}

}  // namespace ombravel
