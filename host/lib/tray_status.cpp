/*
 * Turns the parsed store into what the tray shows, in two steps. trayStatusOf picks the running
 * entry and copies its project name, style and start into a TrayStatus, which therefore stays
 * usable after the parser's buffers are reused. trayView then combines that status with the
 * current time, so the display can advance without reading the store again.
 */
#include "lib/tray_status.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>

#include "lib/app_info.h"
#include "lib/utf8.h"

namespace ombravel {

namespace {

using simdjson::dom::element;

constexpr std::size_t kLongestTitleName = 18;

/** The first entry without an end; the walk stops at the first element that is not a non-empty object. */
std::optional<element> runningEntry(simdjson::dom::array entries) {
  for (element entry : entries) {
    simdjson::dom::object fields;
    if (entry.get(fields) != simdjson::SUCCESS || fields.size() == 0) return std::nullopt;
    element end;
    // A missing end and a null end both mean the entry is still running.
    if (fields.at_key("end").get(end) != simdjson::SUCCESS || end.is_null()) return entry;
  }
  return std::nullopt;
}

std::string projectNameOf(element root, std::string_view projectId) {
  // The unchecked access relies on statusOf having confirmed that "projects" is an array.
  simdjson::dom::array projects = root["projects"].get_array().value_unsafe();
  for (element project : projects) {
    if (!project.is_object()) continue;
    std::string_view id;
    if (project["id"].get(id) != simdjson::SUCCESS || id != projectId) continue;
    std::string_view name;
    // The first project with this id decides, even when its name is missing or not a string; the
    // result is then empty.
    return project["name"].get(name) == simdjson::SUCCESS ? std::string(name) : std::string();
  }
  return {};
}

std::optional<TrayStatus> statusOf(const element& root) {
  simdjson::dom::array entries;
  if (root["entries"].get(entries) != simdjson::SUCCESS) return std::nullopt;
  const auto entry = runningEntry(entries);
  if (!entry) return std::nullopt;
  std::string_view projectId;
  if ((*entry)["projectId"].get(projectId) != simdjson::SUCCESS) return std::nullopt;
  if (!root["projects"].is_array()) return std::nullopt;

  // "time" stays in place when the settings hold no tray style or one that is not a string.
  TrayStatus status{projectNameOf(root, projectId), "time", 0};
  std::string_view style;
  if (root.at_pointer("/settings/trayStyle").get(style) == simdjson::SUCCESS) status.trayStyle = style;

  element start;
  if ((*entry)["start"].get(start) != simdjson::SUCCESS || !start.is_number()) return std::nullopt;
  // The start may be stored as an integer or a fraction; is_number has admitted both, and
  // get_double converts either.
  status.start = start.get_double().value_unsafe();
  return status;
}

/** The first characters of the name, with an ellipsis when it is longer than the title allows. */
std::string titleName(const std::string& name) {
  std::size_t pos = 0;
  std::size_t count = 0;
  std::size_t cut = 0;
  while (pos < name.size()) {
    utf8::next(name, pos);
    // The cut is noted after the 17th character, leaving room for the ellipsis: a name of 18
    // characters stays whole, one of 19 becomes 17 plus the ellipsis.
    if (++count == kLongestTitleName - 1) cut = pos;
  }
  return count <= kLongestTitleName ? name : name.substr(0, cut) + "\u2026";
}

// Hours are not wrapped at a day: 93784 seconds give "26:03:04", or "26:03" without seconds.
std::string clock(long long seconds, bool withSeconds) {
  char text[48];
  if (withSeconds) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 3600, seconds / 60 % 60);
  }
  return text;
}

}  // namespace

std::optional<TrayStatus> trayStatusOf(const simdjson::dom::element& store) { return statusOf(store); }

TrayView trayView(const std::optional<TrayStatus>& status, bool badge, double nowMs) {
  if (!status) {
    return {badge ? TrayIcon::Attention : TrayIcon::Idle, std::nullopt,
            badge ? "Ombravel — working without a timer" : "Ombravel — not tracking"};
  }
  const double elapsed = std::floor((nowMs - status->start) / 1000);
  // A start in the future counts as zero. The cap keeps the cast within long long, since
  // converting a larger double would be undefined.
  const long long seconds = elapsed > 0 ? static_cast<long long>(std::min(elapsed, 9e15)) : 0;
  std::optional<std::string> title;
  if (status->trayStyle == "timeAndProject" && !status->projectName.empty()) {
    // This title leaves out the seconds, while the tooltip below includes them.
    title = clock(seconds, false) + " \u00B7 " + titleName(status->projectName);
  } else if (status->trayStyle != "icon") {
    title = clock(seconds, false);
  }
  const std::string& name = status->projectName.empty() ? std::string("Tracking") : status->projectName;
  return {TrayIcon::Running, title, "Ombravel — " + name + " " + clock(seconds, true)};
}

std::string trayIconName(TrayIcon icon) {
  const char* state = icon == TrayIcon::Running ? "running" : icon == TrayIcon::Attention ? "attention" : "idle";
  return std::string(kAppId) + "-" + state + "-symbolic";
}

std::filesystem::path iconThemeFolder(const std::filesystem::path& program) {
  // The first step up drops the program's file name, the second its folder: /usr/bin/ombravel
  // gives /usr/share/icons.
  return program.parent_path().parent_path() / "share" / "icons";
}

}  // namespace ombravel
