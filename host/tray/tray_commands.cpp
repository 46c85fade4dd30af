#include "tray/tray_commands.h"

#include "tray/tray_refresh.h"

namespace ombravel {

/** The nudge is the interface's JSON text, kept as it is; the host never reads it. */
void registerTrayCommands(CommandRouter& router, AppState& state, Shell& shell, platform::Tray& tray) {
  router.add("set_nudge", [&state, &shell, &tray](const Call& call) -> Result<Json> {
    const auto nudge = call.args.textOrNull("nudge");
    const auto badge = call.args.flag("badge");
    const bool changed = state.nudgeText.with([&](std::optional<std::string>& current) {
      const bool differs = current != nudge;
      current = nudge;
      state.badge.set(badge);
      return differs;
    });
    if (changed) {
      refreshTray(state, tray, state.clock.nowMs());
      shell.emit("nudge-changed", nudge ? Json(*nudge) : Json(nullptr));
    }
    return Json(nullptr);
  });
  router.add("get_nudge", [&state](const Call&) -> Result<Json> {
    const auto nudge = state.nudgeText.get();
    return nudge ? Json(*nudge) : Json(nullptr);
  });
  // Some desktops show no tray icons at all; the main window then says so once.
  router.add("tray_shown", [&tray](const Call&) -> Result<Json> { return Json(tray.shown()); });
}

}  // namespace ombravel
