/*
 * Passes two notification commands on to the notifications service, which is captured by reference
 * and must outlive the handlers.
 */
#include "desktop/notification_commands.h"

namespace ombravel {

void registerNotificationCommands(CommandRouter& router, platform::Notifications& notifications) {
  router.add("notification_allowed", [&notifications](const Call&) -> Result<Json> { return Json(notifications.allowed()); });
  router.add("notification_show", [&notifications](const Call& call) -> Result<Json> {
    // Both texts are decoded before show, so a missing body shows nothing.
    const auto title = call.args.text("title");
    const auto body = call.args.text("body");
    notifications.show(title, body);
    return Json(nullptr);
  });
}

}  // namespace ombravel
