#include "api/api_commands.h"

namespace ombravel::api {

void registerApiCommands(CommandRouter& router, ApiService& api, CommandWorker& worker) {
  router.add("api_info", [&api](const Call&) -> Result<Json> { return api.info(); });
  router.addOnWorker("api_configure", worker, [&api](const Call& call) -> Job {
    const bool enabled = call.args.flag("enabled");
    const std::uint16_t port = call.args.unsigned16("port");
    return [&api, enabled, port] { return api.configure(enabled, port); };
  });
  router.addOnWorker("api_new_token", worker, [&api](const Call&) -> Job {
    return [&api] { return api.renewToken(); };
  });
  // Answers for requests nobody waits for any more are dropped without a word.
  router.add("api_reply", [&api](const Call& call) -> Result<Json> {
    const std::uint64_t id = call.args.unsigned64("id");
    const std::uint16_t status = call.args.unsigned16("status");
    std::string body = call.args.text("body");
    api.relay().reply(id, {status, std::move(body)});
    return Json(nullptr);
  });
}

}  // namespace ombravel::api
