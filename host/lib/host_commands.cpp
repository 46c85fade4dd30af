#include "lib/host_commands.h"

#include "lib/file_services.h"
#include "lib/store_file.h"

namespace ombravel {

namespace {

Json byteArray(const Bytes& bytes) {
  Json array = Json::array();
  for (const auto byte : bytes) array.push_back(byte);
  return array;
}

Result<Json> done(const Status& status) {
  return status.ok() ? Result<Json>(nullptr) : Result<Json>::failure(status.error());
}

void registerStoreCommands(CommandRouter& router, AppState& state, Shell& shell) {
  router.add("load_store", [&state](const Call&) -> Result<Json> {
    auto loaded = loadStore(state);
    if (!loaded.ok()) return Result<Json>::failure(loaded.error());
    Json answer = Json::object();
    answer["rev"] = loaded.value().rev;
    answer["json"] = std::move(loaded.value().json);
    return answer;
  });
  router.add("set_store", [&state, &shell](const Call& call) -> Result<Json> {
    const auto json = call.args.text("json");
    const auto baseRev = call.args.unsigned64("baseRev");
    const auto rev = setStore(state, json, baseRev);
    if (!rev.ok()) return Result<Json>::failure(rev.error());
    shell.emit("store-changed", std::string(call.window));
    return Json(rev.value());
  });
}

void registerFileCommands(CommandRouter& router, AppState& state) {
  const auto& dataDir = state.dataDir;
  router.add("data_dir", [&dataDir](const Call&) -> Result<Json> { return Json(pathText(dataDir)); });
  router.add("read_logo", [&dataDir](const Call&) -> Result<Json> {
    const auto logo = readLogo(dataDir);
    return logo ? byteArray(*logo) : Json(nullptr);
  });
  router.add("save_logo", [&dataDir](const Call& call) -> Result<Json> {
    const auto bytes = call.args.bytes("bytes");
    return done(saveLogo(dataDir, bytes));
  });
  router.add("remove_logo", [&dataDir](const Call&) -> Result<Json> {
    removeLogo(dataDir);
    return Json(nullptr);
  });
  router.add("file_invoice", [&dataDir](const Call& call) -> Result<Json> {
    const auto name = call.args.text("name");
    const auto bytes = call.args.bytes("bytes");
    const auto overwrite = call.args.flag("overwrite");
    auto path = fileInvoice(dataDir, name, bytes, overwrite);
    return path.ok() ? Result<Json>(Json(std::move(path).value())) : Result<Json>::failure(path.error());
  });
  router.add("read_file", [](const Call& call) -> Result<Json> {
    const auto path = call.args.text("path");
    const auto bytes = readUserFile(path);
    return bytes.ok() ? Result<Json>(byteArray(bytes.value())) : Result<Json>::failure(bytes.error());
  });
  router.add("write_file", [](const Call& call) -> Result<Json> {
    const auto path = call.args.text("path");
    const auto bytes = call.args.bytes("bytes");
    return done(writeUserFile(path, bytes));
  });
}

void registerWindowCommands(CommandRouter& router, Shell& shell) {
  router.add("show_main", [&shell](const Call&) -> Result<Json> {
    shell.showMainWindow();
    return Json(nullptr);
  });
  router.add("window_hide", [&shell](const Call& call) -> Result<Json> {
    shell.hideWindow(call.window);
    return Json(nullptr);
  });
}

}  // namespace

void registerHostCommands(CommandRouter& router, AppState& state, Shell& shell) {
  registerStoreCommands(router, state, shell);
  registerFileCommands(router, state);
  registerWindowCommands(router, shell);
}

}  // namespace ombravel
