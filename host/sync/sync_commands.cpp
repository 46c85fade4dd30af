/*
 * Connects the interface's sync commands to one shared SyncFolder. The handlers read their
 * arguments, call the folder and turn the result into JSON, with null for an absent text. Setup
 * and stop first change files in the data folder, then reload the SyncFolder from them, and
 * announce the change only if the reload found one.
 */
#include "sync/sync_commands.h"

#include <cmath>

#include "platform/clock.h"

namespace ombravel::sync {

namespace {

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::vector<Peer> peersArgument(const Args& args, std::string_view key) {
  constexpr std::string_view expected = "a list of computers with texts device and name and a number or null lastChange";
  std::vector<Peer> peers;
  for (const auto& element : args.array(key)) {
    if (!element.is_object()) args.wrongType(key, expected);
    const auto device = element.find("device");
    const auto name = element.find("name");
    const auto lastChange = element.find("lastChange");
    // lastChange may be missing or null, and both become none; a text such as "5" fails the call.
    // Numbers that aren't finite are refused because JSON can't hold them and the status is
    // written as JSON.
    const bool valid = device != element.end() && device->is_string() && name != element.end() && name->is_string() &&
                       (lastChange == element.end() || lastChange->is_null() ||
                        (lastChange->is_number() && std::isfinite(lastChange->get<double>())));
    // The lines below dereference device and name, so they rely on wrongType() not returning.
    if (!valid) args.wrongType(key, expected);
    const bool known = lastChange != element.end() && lastChange->is_number();
    peers.push_back({device->get<std::string>(), name->get<std::string>(),
                     known ? std::optional(lastChange->get<double>()) : std::nullopt});
  }
  return peers;
}

// The handlers keep references to the folder and the shell, so both must outlive the router's use
// of them.
void registerSyncCommands(CommandRouter& router, SyncFolder& folder, Shell& shell, CommandWorker& worker) {
  router.add("sync_status", [&folder](const Call&) -> Result<Json> { return folder.status(); });
  router.addOnWorker("sync_setup", worker, [&folder, &shell](const Call& call) -> Job {
    const std::string directory = call.args.fileName("folder");
    const std::string passphrase = call.args.text("passphrase");
    // The job runs later on the worker, so it takes copies of the two texts instead of a reference
    // to `call`.
    return [&folder, &shell, directory, passphrase]() -> Result<Json> {
      const auto set = setUpSync(folder.dataDir(), directory, passphrase);
      if (!set.ok()) return Result<Json>::failure(set.error());
      if (folder.reload()) shell.emit("sync-folder-changed", nullptr, "main");
      return folder.status();
    };
  });
  router.add("sync_off", [&folder, &shell](const Call&) -> Result<Json> {
    // stopSync() goes first: reload() learns of the stop by finding no folder in the settings
    // file.
    stopSync(folder.dataDir());
    if (folder.reload()) shell.emit("sync-folder-changed", nullptr, "main");
    return Json(nullptr);
  });
  router.add("sync_write", [&folder](const Call& call) -> Result<Json> { return done(folder.writeOwn(call.args.text("text"))); });
  router.add("sync_read_own", [&folder](const Call&) -> Result<Json> { return textOrNull(folder.readOwn()); });
  router.add("sync_read", [&folder](const Call& call) -> Result<Json> {
    const bool all = call.args.flag("all");
    Json files = Json::array();
    for (auto& file : folder.readChanged(all)) files.push_back({{"device", file.device}, {"text", textOrNull(file.text)}});
    return files;
  });
  router.add("sync_merged", [&folder](const Call& call) -> Result<Json> {
    // Converted before merged() is called, so a malformed list records nothing.
    auto peers = peersArgument(call.args, "peers");
    auto problem = call.args.textOrNull("problem");
    return done(folder.merged(std::move(peers), platform::Clock::system().nowMs(), std::move(problem)));
  });
  router.add("sync_write_base", [&folder](const Call& call) -> Result<Json> { return done(folder.writeBase(call.args.text("text"))); });
  router.add("sync_read_base", [&folder](const Call&) -> Result<Json> { return textOrNull(folder.readBase()); });
}

}  // namespace ombravel::sync
