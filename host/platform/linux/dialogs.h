#pragma once
// File dialogs and the message box of a failed start. Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/windows.h"

namespace ombravel::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, matched in any letter case
};

/** What the user chooses: a file to open, where to save one, or a folder. */
enum class FileDialogKind { open, save, folder };

struct FileDialog {
  std::string title;
  std::vector<FileFilter> filters;
  /** The name a save dialog proposes; unused otherwise. */
  std::string proposedName;
  FileDialogKind kind = FileDialogKind::open;
};

/** Told the chosen file once the dialog closes; nothing when the user cancelled. */
using Chosen = std::function<void(const std::optional<std::filesystem::path>&)>;

/** Shows the dialog over the window with this label ("main" or "panel") and returns at once. */
void chooseFile(GtkShell& windows, std::string_view window, const FileDialog& request, Chosen chosen);

/** A message box titled "Ombravel" with the sentence, until the user closes it. Display open. */
void showStartupFailure(const std::string& sentence);

}  // namespace ombravel::platform
