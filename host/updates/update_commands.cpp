/*
 * Binds the updater to the interface's commands. The worker commands return jobs that capture the
 * updater by reference, so it must outlive them; the others answer at once.
 */
#include "updates/update_commands.h"

namespace ombravel {

void registerUpdateCommands(CommandRouter& router, Updater& updater, CommandWorker& worker, QuitHandshake& quit,
                            std::atomic<bool>& relaunch) {
  router.addOnWorker("update_check", worker, [&updater](const Call&) -> Job { return [&updater] { return updater.check(); }; });
  router.addOnWorker("update_install", worker, [&updater](const Call&) -> Job {
    return [&updater] { return done(updater.install()); };
  });
  router.add("update_source", [&updater](const Call&) -> Result<Json> {
    return Json(updater.updatesItself() ? "feed" : "system");
  });
  router.add("relaunch", [&quit, &relaunch](const Call&) -> Result<Json> {
    // Raised before the request, so whatever acts on the quit already finds it set.
    relaunch = true;
    quit.request();
    return Json(nullptr);
  });
}

}  // namespace ombravel
