/*
 * Checks an activity log that keeps one JSON file per local day, comparing what its reads return
 * with the text on disk. The fixture pins the time zone and a fixed "now", then builds the log on
 * a folder below the temporary root; tests plant or read day files there directly, around calls to
 * append and read. The last test needs no folder and tries the date helpers at a clock change and
 * on absurd input. The zone is set through the TZ variable, so it holds for the whole process
 * while a test runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "activity/activity_log.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace ombravel::activity {
namespace {

namespace fs = std::filesystem;

/** Runs the test in the given time zone. */
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (previous_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", previous_.c_str(), 1);
    }
    ::tzset();
  }

 private:
  std::string previous_;
};

/** Local time in ms for the test's zone. */
double local(int year, int month, int day, int hour, int minute = 0) {
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // -1 lets mktime work out from the zone's rules whether summer time applies; a fixed 0 would put
  // summer times an hour off.
  parts.tm_isdst = -1;
  return static_cast<double>(std::mktime(&parts)) * 1000;
}

class ActivityLogFiles : public tests::TempFolderTest {
 protected:
  // Must stay above `now`: members initialise in the order they are declared, and local() already
  // needs Berlin time there.
  TimeZone zone{"Europe/Berlin"};
  const double now = local(2025, 3, 14, 18);
  void SetUp() override {
    TempFolderTest::SetUp();
    log = std::make_unique<ActivityLog>(folder());
  }
  fs::path folder() const { return root / "Activity"; }
  std::unique_ptr<ActivityLog> log;
};

TEST_F(ActivityLogFiles, ASpanOverMidnightIsStoredAsOnePiecePerDay) {
  // The hour from 23:30 to 00:30 is cut at local midnight into two pieces of 30 minutes, each in
  // its own day's file.
  ASSERT_TRUE(log->append({{local(2025, 3, 12, 23, 30), local(2025, 3, 13, 0, 30), "Editor"}}, now).ok());
  // Compared byte for byte, so the key order, the missing spaces and the whole-number times are
  // all part of the check.
  EXPECT_EQ(tests::readText(folder() / "2025-03-12.json"),
            R"([{"start":)" + std::to_string(static_cast<long long>(local(2025, 3, 12, 23, 30))) + R"(,"end":)" +
                std::to_string(static_cast<long long>(local(2025, 3, 13, 0))) + R"(,"app":"Editor"}])");
  const auto read = log->read(local(2025, 3, 12, 23), local(2025, 3, 13, 1));
  // Reading doesn't join the pieces again, although they touch and name the same application.
  EXPECT_EQ(read, (std::vector<ActivitySpan>{{local(2025, 3, 12, 23, 30), local(2025, 3, 13, 0), "Editor"},
                                             {local(2025, 3, 13, 0), local(2025, 3, 13, 0, 30), "Editor"}}));
  EXPECT_EQ(log->read(local(2025, 3, 12, 23, 45), local(2025, 3, 13, 0, 15)),
            (std::vector<ActivitySpan>{{local(2025, 3, 12, 23, 45), local(2025, 3, 13, 0), "Editor"},
                                       {local(2025, 3, 13, 0), local(2025, 3, 13, 0, 15), "Editor"}}))
      << "clipped to the range";
  EXPECT_TRUE(log->read(local(2025, 3, 13, 1), local(2025, 3, 13, 1)).empty());
}

TEST_F(ActivityLogFiles, TouchingSpansOfOneApplicationJoin) {
  const double t = local(2025, 3, 14, 9);
  // The rows build on each other: each is appended to the same day file, and `spans` is the count
  // after all rows so far.
  const struct {
    ActivitySpan added;
    std::size_t spans;
    // The end of the span stored last, not the latest end: the row starting at t + 230'000 takes
    // it from t + 310'000 back to t + 235'000.
    double lastEnd;
  } steps[] = {
      {{t, t + 60'000, "Editor"}, 1, t + 60'000},
      {{t + 60'800, t + 120'000, "Editor"}, 1, t + 120'000},            // 800 ms later: the same span
      {{t + 121'200, t + 180'000, "Editor"}, 2, t + 180'000},           // 1.2 s later: a new one
      {{t + 180'000, t + 240'000, "Browser"}, 3, t + 240'000},          // another app
      {{t + 240'000, t + 300'000, std::nullopt}, 4, t + 300'000},       // no app
      {{t + 300'500, t + 310'000, std::nullopt}, 4, t + 310'000},       // no app twice joins
      {{t + 250'000, t + 260'000, std::nullopt}, 4, t + 310'000},       // inside the last: joins
      {{t + 230'000, t + 235'000, std::nullopt}, 5, t + 235'000},       // starts before the last: kept apart
      {{t + 400'000, t + 400'000, "Editor"}, 5, t + 235'000},           // empty: ignored
      {{t + 500'000, t + 400'000, "Editor"}, 5, t + 235'000},           // backwards: ignored
  };
  for (const auto& [added, spans, lastEnd] : steps) {
    ASSERT_TRUE(log->append({added}, now).ok());
    const auto day = readDayFile(tests::readText(folder() / "2025-03-14.json"));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->size(), spans);
    EXPECT_EQ(day->back().end, lastEnd);
  }
  EXPECT_EQ(tests::readText(folder() / "2025-03-14.json").find("null"), std::string::npos) << "no app is left out, not null";
}

TEST_F(ActivityLogFiles, ADamagedDayFileIsSetAsideAndNeverStopsTheOthers) {
  tests::writeText(folder() / "2025-03-13.json", "[{\"start\": 1, ");
  // Valid JSON, but no entry is usable: a start that is text, an app that is a number, and a bare
  // 5.
  tests::writeText(folder() / "2025-03-12.json", R"([{"start":"x","end":2},{"start":)" +
                                                      std::to_string(local(2025, 3, 12, 10)) + R"(,"end":)" +
                                                      std::to_string(local(2025, 3, 12, 11)) + R"(,"app":7}, 5])");
  tests::writeText(folder() / "2025-03-11.json", std::string(9 * 1024 * 1024, '['));
  tests::writeText(folder() / "2025-03-10.json",
                   R"([{"start":)" + std::to_string(local(2025, 3, 10, 10)) + R"(,"end":)" +
                       std::to_string(local(2025, 3, 10, 11)) + "}]");
  EXPECT_EQ(log->read(local(2025, 3, 9, 0), now).size(), 1u) << "only the good day is read";

  // Appending to the damaged day moves its old bytes to a .bad file first, so the new day file
  // holds this piece alone.
  const ActivitySpan piece{local(2025, 3, 13, 9), local(2025, 3, 13, 10), "Editor"};
  ASSERT_TRUE(log->append({piece}, now).ok());
  EXPECT_EQ(tests::readText(folder() / "2025-03-13.bad"), "[{\"start\": 1, ");
  EXPECT_EQ(readDayFile(tests::readText(folder() / "2025-03-13.json")), std::vector<ActivitySpan>{piece});
}

TEST_F(ActivityLogFiles, KeepsThirtyOneDaysAndLeavesOtherFilesAlone) {
  // With now on 14 March, the 31 days are 12 to 28 February (17) and 1 to 14 March (14), so 11
  // February is the first to go. 30 February is no date, so that file counts as someone else's.
  for (const char* name : {"2025-02-11.json", "2025-02-11.bad", "2025-02-12.json", "notes.txt", "2025-02-30.json"}) {
    tests::writeText(folder() / name, "[]");
  }
  // An append without spans still clears out old days.
  ASSERT_TRUE(log->append({}, now).ok());
  for (const char* gone : {"2025-02-11.json", "2025-02-11.bad"}) EXPECT_FALSE(fs::exists(folder() / gone)) << gone;
  for (const char* kept : {"2025-02-12.json", "notes.txt", "2025-02-30.json"}) EXPECT_TRUE(fs::exists(folder() / kept)) << kept;
}

TEST_F(ActivityLogFiles, NonsenseSpansStoreNothingBeyondTheKeptDays) {
  // The first span covers every kept day, the second ends 5 ms after the epoch, long before them.
  ASSERT_TRUE(log->append({{0, 1e300, "Editor"}, {-1e300, 5, "Editor"}}, now).ok());
  const auto names = platform::listFolder(folder());
  ASSERT_TRUE(names.ok());
  // 30 past days, today and tomorrow make 32.
  EXPECT_LE(names.value().size(), 32u) << "from 30 days ago to tomorrow at the most";
  log->clear();
  EXPECT_FALSE(fs::exists(folder()));
  log->clear();  // nothing there: still fine
}

TEST(ActivityDays, StartAtTheFirstLocalMinuteThatExists) {
  TimeZone zone("America/Sao_Paulo");  // on 2018-11-04 the clocks jumped from 00:00 to 01:00
  EXPECT_EQ(dayStart({2018, 11, 4}), local(2018, 11, 4, 1));
  // From 01:00 on the 4th to 00:00 on the 5th is 23 hours, so a day can't be taken as 24.
  EXPECT_EQ(dayStart({2018, 11, 5}) - dayStart({2018, 11, 4}), 23 * 3600'000.0);
  EXPECT_EQ(localDateOf(local(2018, 11, 4, 1)), (LocalDate{2018, 11, 4}));
  // Numbers far out of range give 1 January 1970 in either direction, while NaN goes through the
  // zone like a real time.
  const struct {
    double ms;
    LocalDate date;
  } edges[] = {{std::nan(""), {1969, 12, 31}}, {1e300, {1970, 1, 1}}, {-1e300, {1970, 1, 1}}};
  for (const auto& [ms, date] : edges) EXPECT_EQ(localDateOf(ms), date) << ms;  // NaN is 0: evening of 31 Dec in Brazil
  EXPECT_EQ(readDateStem("2025-02-29"), std::nullopt);
  EXPECT_EQ(readDateStem("2024-02-29"), (LocalDate{2024, 2, 29}));
  EXPECT_EQ(readDateStem("2024-2-29x"), std::nullopt);
}

}  // namespace
}  // namespace ombravel::activity
