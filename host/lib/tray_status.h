#pragma once
// What the tray shows about the running timer, derived from the parsed store.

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

}  // namespace ombravel
