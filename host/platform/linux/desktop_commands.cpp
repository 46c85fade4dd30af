#include "platform/linux/desktop_commands.h"

#include "platform/autostart.h"
#include "platform/opener.h"
#include "platform/process.h"

namespace ombravel::platform {

namespace {

Result<Json> done(const Status& status) {
  return status.ok() ? Result<Json>(nullptr) : Result<Json>::failure(status.error());
}

}  // namespace

void registerDesktopCommands(CommandRouter& router, GlobalShortcut& shortcut) {
  router.add("open_address", [](const Call& call) -> Result<Json> { return done(openAddress(call.args.text("address"))); });
  router.add("reveal_file", [](const Call& call) -> Result<Json> { return done(revealFile(call.args.fileName("path"))); });
  router.add("autostart_enabled", [](const Call&) -> Result<Json> {
    const auto program = programPath();
    return Json(program.ok() && autostartEnabled(program.value()));
  });
  router.add("autostart_set", [](const Call& call) -> Result<Json> {
    const bool enabled = call.args.flag("enabled");
    const auto program = programPath();
    if (!program.ok()) return Result<Json>::failure(program.error());
    return done(setAutostart(program.value(), enabled));
  });
  router.addDeferred("shortcut_enable", [&shortcut](const Call&, const Reply& reply) {
    shortcut.enable([reply](const Status& status) { reply(done(status)); });
  });
  router.add("shortcut_disable", [&shortcut](const Call&) -> Result<Json> {
    shortcut.disable();
    return Json(nullptr);
  });
}

}  // namespace ombravel::platform
