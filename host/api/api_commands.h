#pragma once
// The local API's commands for the Settings: its address, token and switch, and the main
// window's answers to the requests it relays. Registered at start-up.

#include "api/api_service.h"
#include "bridge/commands.h"

namespace ombravel::api {

/**
 * Registers api_info, api_configure, api_new_token and api_reply. The two that restart the
 * listener run on the worker, so the event loop never waits for a listener to stop.
 */
void registerApiCommands(CommandRouter& router, ApiService& api, CommandWorker& worker);

}  // namespace ombravel::api
