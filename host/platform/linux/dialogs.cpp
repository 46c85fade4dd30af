// Open, save and folder dialogs through GtkFileChooserNative, which uses the desktop's portal
// where there is one (sandboxes, Wayland) and GTK's own dialog elsewhere; the message box
// of a failed start. Main thread only.

#include "platform/linux/dialogs.h"

#include <memory>
#include <string>

#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

namespace {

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

}  // namespace

void chooseFile(GtkShell& windows, std::string_view window, const FileDialog& request, Chosen chosen) {
  const GtkFileChooserAction action = request.kind == FileDialogKind::save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.kind == FileDialogKind::folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = request.kind == FileDialogKind::save ? "_Save" : request.kind == FileDialogKind::folder ? "_Select" : "_Open";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), windows.windowNamed(window), action, accept, "_Cancel");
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
  auto* pending = new Chosen(std::move(chosen));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* shown, gint response, gpointer data) {
                     std::unique_ptr<Chosen> answer(static_cast<Chosen*>(data));
                     const GObjectRef<GtkNativeDialog> dialog(shown);  // ours since it was made
                     std::optional<std::filesystem::path> chosen;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (const GText path{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))}) {
                         chosen = std::filesystem::path(path.get());
                       }
                     }
                     (*answer)(chosen);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void showStartupFailure(const std::string& sentence) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             sentence.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Ombravel");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace ombravel::platform
