/*
 * Decodes a dialog request, opens the file chooser and answers from its callback. The three
 * commands share this path and differ only in the dialog kind, which also decides which arguments
 * are read. The windows object is captured by reference and must outlive the handlers.
 */
#include "desktop/dialog_commands.h"

#include "files/file_services.h"
#include "platform/linux/dialogs.h"

namespace ombravel {

namespace {

platform::FileDialog readRequest(const Call& call, platform::FileDialogKind kind) {
  const bool save = kind == platform::FileDialogKind::save;
  // proposedName is required for a save dialog only; the other kinds never look at it.
  platform::FileDialog request{call.args.text("title"), {}, save ? call.args.text("proposedName") : "", kind};
  // A folder dialog returns before the filters are read, so its request may omit them.
  if (kind == platform::FileDialogKind::folder) return request;
  const Json& filters = call.args.array("filters");
  for (const auto& filter : filters) {
    if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
        !filter.contains("extensions") || !filter["extensions"].is_array()) {
      // Throws before any dialog is opened, so one malformed filter refuses the whole request.
      call.args.wrongType("filters", "objects with a name and a list of extensions");
    }
    platform::FileFilter added{filter["name"].get<std::string>(), {}};
    for (const auto& extension : filter["extensions"]) {
      // Entries that are not strings are skipped without an error.
      if (extension.is_string()) added.extensions.push_back(extension.get<std::string>());
    }
    request.filters.push_back(std::move(added));
  }
  return request;
}

void showDialog(platform::GtkShell& windows, const Call& call, Reply reply, platform::FileDialogKind kind) {
  const auto request = readRequest(call, kind);
  platform::chooseFile(windows, call.window, request, [reply = std::move(reply)](const auto& chosen) {
    // A path has to become valid UTF-8 before it can travel as JSON, hence pathText.
    reply(chosen ? Json(pathText(*chosen)) : Json(nullptr));
  });
}

}  // namespace

void registerDialogCommands(CommandRouter& router, platform::GtkShell& windows) {
  using platform::FileDialogKind;
  router.addDeferred("dialog_open", [&windows](const Call& call, Reply reply) { showDialog(windows, call, std::move(reply), FileDialogKind::open); });
  router.addDeferred("dialog_save", [&windows](const Call& call, Reply reply) { showDialog(windows, call, std::move(reply), FileDialogKind::save); });
  router.addDeferred("dialog_folder", [&windows](const Call& call, Reply reply) { showDialog(windows, call, std::move(reply), FileDialogKind::folder); });
}

}  // namespace ombravel
