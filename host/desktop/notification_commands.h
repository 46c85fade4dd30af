#pragma once
// The end-of-day check's desktop notification. Main thread, as the notifications service.

#include "bridge/commands.h"
#include "platform/notifications.h"

namespace ombravel {

/** notification_allowed and notification_show. */
void registerNotificationCommands(CommandRouter& router, platform::Notifications& notifications);

}  // namespace ombravel
