#pragma once
// What the tray shows about the running timer, derived from the parsed store.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace simdjson::dom {
class element;
}

namespace ombravel {

struct TrayStatus {
  std::string projectName;  // empty when the project or its name is missing
  std::string trayStyle;    // "time", "timeAndProject" or "icon"
  double start;             // ms since the Unix epoch
};

/** The running entry of the store, or none (no timer, or the store lacks what is needed). */
std::optional<TrayStatus> trayStatusOf(const simdjson::dom::element& store);

enum class TrayIcon { Idle = 0, Running = 1, Attention = 2 };

struct TrayView {
  TrayIcon icon;
  std::optional<std::string> title;  // text beside the icon where the tray can show it
  std::string tooltip;
};

/** The icon, title and tooltip at the given time. */
TrayView trayView(const std::optional<TrayStatus>& status, bool badge, double nowMs);

/** The icon's symbolic name in the icon theme, which desktops paint in their panel's text colour. */
std::string trayIconName(TrayIcon icon);

/** The icon theme folder beside the program: <prefix>/share/icons for <prefix>/<folder>/ombravel,
 *  so an installed program and one in its build folder both find their icons. */
std::filesystem::path iconThemeFolder(const std::filesystem::path& program);

}  // namespace ombravel
