#pragma once
// The activity log: spans of activity in one application, kept in one JSON file per local
// calendar day under "Activity" in the data folder for 31 days. Never part of backups.
//
// Threads: safe from any thread; one lock covers each read-merge-write of the day files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/thread_safety.h"

namespace ombravel::activity {

struct ActivitySpan {
  double start;  // ms since the Unix epoch; fractions are kept
  double end;
  std::optional<std::string> app;

  bool operator==(const ActivitySpan&) const = default;
};

struct LocalDate {
  int year, month, day;
  auto operator<=>(const LocalDate&) const = default;
};

/** The local calendar date of an instant; NaN counts as 0, an instant beyond the calendar as 1970-01-01. */
LocalDate localDateOf(double ms);
/** The first minute from 00:00 to 03:00 that exists on the day in local time (00:00 UTC if none does), in ms. */
double dayStart(LocalDate date);
LocalDate nextDay(LocalDate date);
LocalDate daysBefore(LocalDate date, int days);
/** "%Y-%m-%d". */
std::string dateStem(LocalDate date);
std::optional<LocalDate> readDateStem(std::string_view stem);

/** The spans of a day file's text; none when it is not a JSON array. Elements that are not spans are skipped. */
std::optional<std::vector<ActivitySpan>> readDayFile(std::string_view text);
/** Compact JSON: [{"start":…,"end":…,"app":…}], app left out when absent. */
std::string dayFileText(const std::vector<ActivitySpan>& spans);
/** Adds the piece to the day's list, joining it to the last span when it continues it (same app, within 1 s). */
void mergeInto(std::vector<ActivitySpan>& day, const ActivitySpan& piece);

class ActivityLog {
 public:
  explicit ActivityLog(std::filesystem::path folder) : folder_(std::move(folder)) {}

  /** Deletes day files (and set-aside ".bad" files) dated before today minus 30 days. */
  void prune(double nowMs);
  /**
   * Prunes, then adds each span to the day files it touches, split at local midnight.
   * Parts of a span before the kept 31 days or after tomorrow are not stored. Fails with
   * the first write's error; what was written before stays.
   */
  Status append(const std::vector<ActivitySpan>& spans, double nowMs);
  /** The spans overlapping [from, to), clipped to it, by start. Unreadable files count as empty. */
  std::vector<ActivitySpan> read(double from, double to);
  /** Deletes the whole log. */
  void clear();

 private:
  std::filesystem::path dayFile(LocalDate date, const char* suffix) const;
  Result<std::vector<ActivitySpan>> loadForAppend(LocalDate date);

  const std::filesystem::path folder_;
  /** Held across a whole append or clear, so two never mix their day files. */
  Mutex mutex_;
};

}  // namespace ombravel::activity
