#include "activity/activity_log.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace ombravel::activity {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kDaysKept = 31;
/** A day file of one user holds a few thousand spans; anything far larger is not one of ours. */
constexpr std::uintmax_t kLargestDayFile = 8 * 1024 * 1024;

std::tm utcNoon(LocalDate date) {
  std::tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = 12;
  return parts;
}

LocalDate shifted(LocalDate date, int days) {
  std::tm parts = utcNoon(date);
  parts.tm_mday += days;
  const std::time_t seconds = timegm(&parts);
  std::tm normal{};
  gmtime_r(&seconds, &normal);
  return {normal.tm_year + 1900, normal.tm_mon + 1, normal.tm_mday};
}

json number(double value) {
  // Whole milliseconds are written as integers, as the interface sends them.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) return json(static_cast<std::int64_t>(value));
  return json(value);
}

std::optional<ActivitySpan> readSpan(const json& element) {
  if (!element.is_object()) return std::nullopt;
  const auto start = element.find("start");
  const auto end = element.find("end");
  if (start == element.end() || end == element.end() || !start->is_number() || !end->is_number()) return std::nullopt;
  ActivitySpan span{start->get<double>(), end->get<double>(), std::nullopt};
  if (!std::isfinite(span.start) || !std::isfinite(span.end)) return std::nullopt;
  if (const auto app = element.find("app"); app != element.end() && !app->is_null()) {
    if (!app->is_string()) return std::nullopt;
    span.app = app->get<std::string>();
  }
  return span;
}

/** The day file's spans; none when it is missing, too large, unreadable or not a list (the caller decides what that means). */
enum class DayFileState { Missing, Unreadable, Damaged, Read };

DayFileState loadDayFile(const fs::path& path, std::vector<ActivitySpan>& spans, std::string& error) {
  std::error_code code;
  const auto size = fs::file_size(path, code);
  if (code) {
    if (code == std::errc::no_such_file_or_directory) return DayFileState::Missing;
    error = code.message();
    return DayFileState::Unreadable;
  }
  if (size > kLargestDayFile) return DayFileState::Damaged;
  const auto bytes = platform::readFile(path);
  if (!bytes.ok()) {
    error = bytes.error();
    return DayFileState::Unreadable;
  }
  auto read = readDayFile(std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()));
  if (!read) return DayFileState::Damaged;
  spans = std::move(*read);
  return DayFileState::Read;
}

}  // namespace

LocalDate localDateOf(double ms) {
  constexpr LocalDate kEpoch{1970, 1, 1};
  if (std::isnan(ms)) ms = 0;
  ms = std::trunc(ms);
  if (std::fabs(ms) > 1e17) return kEpoch;
  const auto seconds = static_cast<std::time_t>(std::floor(ms / 1000));
  std::tm local{};
  if (!localtime_r(&seconds, &local) || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 9999) return kEpoch;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

double dayStart(LocalDate date) {
  for (int minute = 0; minute <= 180; ++minute) {
    std::tm wanted{};
    wanted.tm_year = date.year - 1900;
    wanted.tm_mon = date.month - 1;
    wanted.tm_mday = date.day;
    wanted.tm_hour = minute / 60;
    wanted.tm_min = minute % 60;
    wanted.tm_isdst = -1;
    std::tm normal = wanted;
    const std::time_t seconds = std::mktime(&normal);
    // A local time that does not exist comes back moved to another hour.
    if (seconds != -1 && normal.tm_mday == wanted.tm_mday && normal.tm_hour == wanted.tm_hour &&
        normal.tm_min == wanted.tm_min) {
      return static_cast<double>(seconds) * 1000;
    }
  }
  std::tm midnight = utcNoon(date);
  midnight.tm_hour = 0;
  return static_cast<double>(timegm(&midnight)) * 1000;
}

LocalDate nextDay(LocalDate date) { return shifted(date, 1); }
LocalDate daysBefore(LocalDate date, int days) { return shifted(date, -days); }

std::string dateStem(LocalDate date) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "%04d-%02d-%02d", date.year, date.month, date.day);
  return stem;
}

std::optional<LocalDate> readDateStem(std::string_view stem) {
  int year = 0, month = 0, day = 0;
  char extra = 0;
  if (stem.size() != 10 || std::sscanf(std::string(stem).c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &extra) != 3) {
    return std::nullopt;
  }
  const LocalDate date{year, month, day};
  if (month < 1 || month > 12 || day < 1 || shifted(date, 0) != date) return std::nullopt;
  return date;
}

std::optional<std::vector<ActivitySpan>> readDayFile(std::string_view text) {
  const json list = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!list.is_array()) return std::nullopt;
  std::vector<ActivitySpan> spans;
  for (const auto& element : list) {
    if (auto span = readSpan(element)) spans.push_back(std::move(*span));
  }
  return spans;
}

std::string dayFileText(const std::vector<ActivitySpan>& spans) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& span : spans) {
    nlohmann::ordered_json element;
    element["start"] = number(span.start);
    element["end"] = number(span.end);
    if (span.app) element["app"] = *span.app;
    list.push_back(std::move(element));
  }
  return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void mergeInto(std::vector<ActivitySpan>& day, const ActivitySpan& piece) {
  if (!day.empty()) {
    ActivitySpan& last = day.back();
    if (last.app == piece.app && piece.start <= last.end + 1000 && piece.start >= last.start) {
      last.end = std::max(last.end, piece.end);
      return;
    }
  }
  day.push_back(piece);
}

fs::path ActivityLog::dayFile(LocalDate date, const char* suffix) const { return folder_ / (dateStem(date) + suffix); }

void ActivityLog::prune(double nowMs) {
  const LocalDate cutOff = daysBefore(localDateOf(nowMs), kDaysKept - 1);
  const auto names = platform::listFolder(folder_);
  if (!names.ok()) return;
  for (const auto& name : names.value()) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string_view suffix = std::string_view(name).substr(dot);
    if (suffix != ".json" && suffix != ".bad") continue;
    const auto date = readDateStem(std::string_view(name).substr(0, dot));
    if (date && *date < cutOff) platform::removeFile(folder_ / name);
  }
}

Result<std::vector<ActivitySpan>> ActivityLog::loadForAppend(LocalDate date) {
  using Spans = Result<std::vector<ActivitySpan>>;
  std::vector<ActivitySpan> spans;
  std::string error;
  switch (loadDayFile(dayFile(date, ".json"), spans, error)) {
    case DayFileState::Read: return spans;
    case DayFileState::Missing: return std::vector<ActivitySpan>{};
    // Writing now would replace the day's spans with the new piece alone.
    case DayFileState::Unreadable: return Spans::failure(error);
    case DayFileState::Damaged: break;
  }
  // Set the damaged file aside so the day starts afresh.
  std::error_code moved;
  fs::rename(dayFile(date, ".json"), dayFile(date, ".bad"), moved);
  if (moved) return Spans::failure(moved.message());
  return std::vector<ActivitySpan>{};
}

Status ActivityLog::append(const std::vector<ActivitySpan>& spans, double nowMs) {
  MutexLock lock(mutex_);
  prune(nowMs);
  const LocalDate today = localDateOf(nowMs);
  const LocalDate firstKept = daysBefore(today, kDaysKept - 1);
  const LocalDate lastKept = nextDay(today);
  for (const auto& span : spans) {
    if (!(span.start < span.end)) continue;
    for (LocalDate date = std::max(localDateOf(span.start), firstKept); date <= lastKept; date = nextDay(date)) {
      const double start = dayStart(date);
      if (start >= span.end) break;
      const ActivitySpan piece{std::max(span.start, start), std::min(span.end, dayStart(nextDay(date))), span.app};
      if (!(piece.start < piece.end)) continue;
      auto day = loadForAppend(date);
      if (!day.ok()) return Status::failure(day.error());
      mergeInto(day.value(), piece);
      const fs::path file = dayFile(date, ".json");
      Status written = platform::onFile(file, platform::writeFileAtomic(file, asBytes(dayFileText(day.value()))));
      if (!written.ok()) return written;
    }
  }
  return success();
}

std::vector<ActivitySpan> ActivityLog::read(double from, double to) {
  std::vector<ActivitySpan> found;
  if (!(to > from)) return found;
  const auto names = platform::listFolder(folder_);
  if (!names.ok()) return found;
  // Only days that have a file can hold spans, so the folder decides which days to read.
  for (const auto& name : names.value()) {
    if (!name.ends_with(".json")) continue;
    const auto date = readDateStem(std::string_view(name).substr(0, name.size() - 5));
    if (!date || dayStart(*date) >= to || dayStart(nextDay(*date)) <= from) continue;
    std::vector<ActivitySpan> spans;
    std::string ignored;
    if (loadDayFile(folder_ / name, spans, ignored) != DayFileState::Read) continue;
    for (const auto& span : spans) {
      const ActivitySpan clipped{std::max(span.start, from), std::min(span.end, to), span.app};
      if (clipped.start < clipped.end) found.push_back(clipped);
    }
  }
  std::ranges::stable_sort(found, [](const ActivitySpan& a, const ActivitySpan& b) { return a.start < b.start; });
  return found;
}

void ActivityLog::clear() {
  MutexLock lock(mutex_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace ombravel::activity
