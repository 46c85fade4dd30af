/*
 * Connects desktop commands to the platform functions behind them, turning each status into a
 * command answer. The shortcut is captured by reference and must outlive the router's use of these
 * handlers.
 */
#include "desktop/desktop_commands.h"

#include "platform/autostart.h"
#include "platform/opener.h"
#include "platform/process.h"

namespace ombravel {

void registerDesktopCommands(CommandRouter& router, platform::GlobalShortcut& shortcut) {
  router.add("open_address", [](const Call& call) -> Result<Json> { return done(platform::openAddress(call.args.text("address"))); });
  router.add("reveal_file", [](const Call& call) -> Result<Json> { return done(platform::revealFile(call.args.fileName("path"))); });
  router.add("autostart_enabled", [](const Call&) -> Result<Json> {
    const auto program = platform::programPath();
    // An unknown program path is answered as false here, while autostart_set reports it as a
    // failure.
    return Json(program.ok() && platform::autostartEnabled(program.value()));
  });
  router.add("autostart_set", [](const Call& call) -> Result<Json> {
    const bool enabled = call.args.flag("enabled");
    const auto program = platform::programPath();
    if (!program.ok()) return Result<Json>::failure(program.error());
    return done(platform::setAutostart(program.value(), enabled));
  });
  router.addDeferred("shortcut_enable", [&shortcut](const Call&, const Reply& reply) {
    // The callback keeps its own copy of reply, so it can still answer after this handler has
    // returned.
    shortcut.enable([reply](const Status& status) { reply(done(status)); });
  });
  router.add("shortcut_disable", [&shortcut](const Call&) -> Result<Json> {
    shortcut.disable();
    return Json(nullptr);
  });
}

}  // namespace ombravel
