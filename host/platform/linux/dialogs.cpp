// Open and save dialogs through GtkFileChooserNative, which uses the desktop's portal
// where there is one (sandboxes, Wayland) and GTK's own dialog elsewhere; the message box
// of a failed start. Main thread only.

#include "platform/linux/dialogs.h"

#include <memory>
#include <string>
#include <vector>

#include "lib/file_services.h"
#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

struct DialogRequest {
  std::string title;
  std::vector<Filter> filters;
  std::string proposedName;
};

DialogRequest readRequest(const Call& call, bool withName) {
  DialogRequest request{call.args.text("title"), {}, withName ? call.args.text("proposedName") : ""};
  const Json& filters = call.args.array("filters");
  for (const auto& filter : filters) {
    if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
        !filter.contains("extensions") || !filter["extensions"].is_array()) {
      call.args.wrongType("filters", "objects with a name and a list of extensions");
    }
    Filter added{filter["name"].get<std::string>(), {}};
    for (const auto& extension : filter["extensions"]) {
      if (extension.is_string()) added.extensions.push_back(extension.get<std::string>());
    }
    request.filters.push_back(std::move(added));
  }
  return request;
}

/** "csv" matches report.csv and REPORT.CSV alike. */
std::string caseInsensitivePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c));
    const char upper = static_cast<char>(g_ascii_toupper(c));
    pattern += lower == upper ? std::string(1, c) : std::string("[") + lower + upper + "]";
  }
  return pattern;
}

void showDialog(GtkShell& windows, const Call& call, Reply reply, GtkFileChooserAction action,
                const DialogRequest& request) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      request.title.c_str(), windows.windowNamed(call.window), action,
      action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Select" : "_Open",
      "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  for (const auto& filter : request.filters) {
    GtkFileFilter* added = gtk_file_filter_new();
    gtk_file_filter_set_name(added, filter.name.c_str());
    for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(added, caseInsensitivePattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, added);
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.proposedName.c_str());
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new Reply(std::move(reply));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* shown, gint response, gpointer data) {
                     std::unique_ptr<Reply> answer(static_cast<Reply*>(data));
                     const GObjectRef<GtkNativeDialog> dialog(shown);  // ours since it was made
                     Json chosen(nullptr);
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (const GText path{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))}) {
                         chosen = pathText(path.get());
                       }
                     }
                     (*answer)(chosen);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void registerDialogCommands(CommandRouter& router, GtkShell& windows) {
  router.addDeferred("dialog_open", [&windows](const Call& call, Reply reply) {
    const auto request = readRequest(call, false);
    showDialog(windows, call, std::move(reply), GTK_FILE_CHOOSER_ACTION_OPEN, request);
  });
  router.addDeferred("dialog_save", [&windows](const Call& call, Reply reply) {
    const auto request = readRequest(call, true);
    showDialog(windows, call, std::move(reply), GTK_FILE_CHOOSER_ACTION_SAVE, request);
  });
  router.addDeferred("dialog_folder", [&windows](const Call& call, Reply reply) {
    const DialogRequest request{call.args.text("title"), {}, ""};
    showDialog(windows, call, std::move(reply), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, request);
  });
}

void showStartupFailure(const std::string& sentence) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             sentence.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Ombravel");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace ombravel::platform
