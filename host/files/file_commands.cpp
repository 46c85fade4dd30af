/*
 * Exposes the file services as commands: each handler decodes its arguments, calls one service and
 * turns the outcome into JSON, with file contents as Base64 text. The handlers share the data
 * folder's path by reference, so that path object must outlive them.
 */
#include "files/file_commands.h"

#include "base/base64.h"
#include "files/file_services.h"

namespace ombravel {

namespace {

/** Byte strings cross the channel as Base64 text: a JSON list of numbers is many times larger and slower. */
Json byteArray(const Bytes& bytes) { return Json(toBase64(bytes)); }

}  // namespace

void registerFileCommands(CommandRouter& router, const std::filesystem::path& dataDir) {
  router.add("data_dir", [&dataDir](const Call&) -> Result<Json> { return Json(pathText(dataDir)); });
  router.add("read_logo", [&dataDir](const Call&) -> Result<Json> {
    // A logo that cannot be read is answered as null, not as a failure.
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
    // All three arguments are decoded before the service is called, so a bad one leaves the disk
    // untouched.
    const auto name = call.args.fileName("name");
    const auto bytes = call.args.bytes("bytes");
    const auto overwrite = call.args.flag("overwrite");
    auto path = fileInvoice(dataDir, name, bytes, overwrite);
    // The answer is the path of the filed invoice, whether it was written now or was there before.
    return path.ok() ? Result<Json>(Json(std::move(path).value())) : Result<Json>::failure(path.error());
  });
  router.add("read_file", [](const Call& call) -> Result<Json> {
    // fileName rather than text, so a name holding a NUL is refused before it reaches the system.
    const auto path = call.args.fileName("path");
    const auto bytes = readUserFile(path);
    return bytes.ok() ? Result<Json>(byteArray(bytes.value())) : Result<Json>::failure(bytes.error());
  });
  router.add("write_file", [](const Call& call) -> Result<Json> {
    const auto path = call.args.fileName("path");
    const auto bytes = call.args.bytes("bytes");
    return done(writeUserFile(path, bytes));
  });
}

}  // namespace ombravel
