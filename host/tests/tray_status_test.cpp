/*
 * Checks what the tray shows for a given store text. The helpers put the text together from JSON
 * pieces, statusOfText parses it into an optional TrayStatus, and trayView combines that with the
 * badge flag and the current time into icon, title and tooltip. The time is a constant, so elapsed
 * times come out exact. The last tests look up the icons in the theme folder on disk and work out
 * that folder from the program's path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>

#include <string>

#include "lib/json_check.h"
#include "lib/store_file.h"
#include "lib/tray_status.h"

namespace ombravel {
namespace {

// In milliseconds, like the starts of the entries: a start 59'000 before it shows as 0:00:59.
constexpr double kNow = 1'750'000'000'000;

// The arguments are pasted in as raw JSON, so a style that is text must bring its own quotes,
// while "7" becomes a number. An empty style leaves trayStyle out of the settings altogether.
std::string store(const std::string& entries, const std::string& style = "",
                  const std::string& projects = R"([{"id":"P","name":"Website"}])") {
  std::string settings = style.empty() ? "{}" : R"({"trayStyle":)" + style + "}";
  return R"({"settings":)" + settings + R"(,"projects":)" + projects + R"(,"entries":)" + entries + "}";
}

// Without an "end" the entry counts as running. std::to_string writes a double with six decimals,
// so the start arrives as a fraction such as 1749999941000.000000, not as an integer.
std::string running(double start, const std::string& project = "P") {
  return R"({"id":"E","projectId":")" + project + R"(","start":)" + std::to_string(start) + "}";
}

/** The status as a save reads it: from the one parse of the store text; none when it does not parse. */
std::optional<TrayStatus> statusOfText(const std::string& text) {
  std::optional<TrayStatus> status;
  readJson(text, kDeepestNesting, [&](const simdjson::dom::element& root) { status = trayStatusOf(root); });
  return status;
}

struct ViewCase {
  const char* name;
  std::string text;
  bool badge;
  TrayIcon icon;
  // nullopt means no title at all, as with the icon style or when nothing runs.
  std::optional<std::string> title;
  std::string tooltip;
};

// GoogleTest finds this function by the parameter's type and prints the case's name with a failure
// instead of the bytes of the struct.
void PrintTo(const ViewCase& view, std::ostream* out) { *out << view.name; }

class TrayViews : public testing::TestWithParam<ViewCase> {};

TEST_P(TrayViews, FromStoreText) {
  const auto& expected = GetParam();
  const auto view = trayView(statusOfText(expected.text), expected.badge, kNow);
  EXPECT_EQ(view.icon, expected.icon);
  EXPECT_EQ(view.title, expected.title);
  EXPECT_EQ(view.tooltip, expected.tooltip);
}

// One name above and one at the limit of 18 characters. The longer is cut to 17 characters plus
// the ellipsis, "Redesign of the m…", which makes 18 again; the tooltip keeps it whole.
const std::string kName25 = "Redesign of the main site";  // 25 characters
const std::string kName18 = "Quarterly planning";         // 18 characters
// 3,900 seconds, shown as 1:05 in the title and 1:05:00 in the tooltip.
const double k65Minutes = kNow - 3900'000;

// The title drops the seconds without rounding: 59 seconds give 0:00, and 37,230 seconds give
// 10:20 beside 10:20:30 in the tooltip. Hours run on past a day, and a start in the future counts
// as zero. Finished entries are passed over, but a number or an empty object ends the search, so
// the running entry behind it is not found. Text without a usable status shows the same as a store
// without a timer, and the badge then decides between Idle and Attention.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayViews,
    testing::Values(
        ViewCase{"seconds", store("[" + running(kNow - 59'000) + "]"), false, TrayIcon::Running, "0:00", "Ombravel — Website 0:00:59"},
        ViewCase{"hours", store("[" + running(kNow - 37'230'000) + "]"), false, TrayIcon::Running, "10:20", "Ombravel — Website 10:20:30"},
        ViewCase{"hundred hours", store("[" + running(kNow - 360'000'000) + "]"), false, TrayIcon::Running, "100:00",
                 "Ombravel — Website 100:00:00"},
        ViewCase{"future start", store("[" + running(kNow + 5'000) + "]"), false, TrayIcon::Running, "0:00", "Ombravel — Website 0:00:00"},
        ViewCase{"long name cut", store("[" + running(k65Minutes) + "]", R"("timeAndProject")", R"([{"id":"P","name":")" + kName25 + R"("}])"),
                 false, TrayIcon::Running, "1:05 · Redesign of the m…", "Ombravel — " + kName25 + " 1:05:00"},
        ViewCase{"18 characters whole", store("[" + running(k65Minutes) + "]", R"("timeAndProject")", R"([{"id":"P","name":")" + kName18 + R"("}])"),
                 false, TrayIcon::Running, "1:05 · Quarterly planning", "Ombravel — Quarterly planning 1:05:00"},
        ViewCase{"multibyte name counted in characters", store("[" + running(k65Minutes) + "]", R"("timeAndProject")",
                 R"([{"id":"P","name":"Überarbeitung äöü Straße"}])"), false, TrayIcon::Running, "1:05 · Überarbeitung äöü…",
                 "Ombravel — Überarbeitung äöü Straße 1:05:00"},
        ViewCase{"icon style clears the title", store("[" + running(k65Minutes) + "]", R"("icon")"), false, TrayIcon::Running,
                 std::nullopt, "Ombravel — Website 1:05:00"},
        ViewCase{"style that is not text", store("[" + running(k65Minutes) + "]", "7"), false, TrayIcon::Running, "1:05",
                 "Ombravel — Website 1:05:00"},
        ViewCase{"deleted project", store("[" + running(k65Minutes, "GONE") + "]", R"("timeAndProject")"), false, TrayIcon::Running,
                 "1:05", "Ombravel — Tracking 1:05:00"},
        ViewCase{"first of two running entries", store("[" + running(kNow - 60'000) + "," + running(kNow - 120'000, "Q") + "]"), false,
                 TrayIcon::Running, "0:01", "Ombravel — Website 0:01:00"},
        ViewCase{"finished entries skipped", store(R"([{"id":"A","projectId":"P","start":1,"end":2},)" + running(kNow - 60'000) + "]"),
                 false, TrayIcon::Running, "0:01", "Ombravel — Website 0:01:00"},
        ViewCase{"null end is running", store(R"([{"id":"A","projectId":"P","start":)" + std::to_string(kNow - 60'000) + R"(,"end":null}])"),
                 false, TrayIcon::Running, "0:01", "Ombravel — Website 0:01:00"},
        ViewCase{"walk stops at a non-object", store("[7," + running(kNow) + "]"), false, TrayIcon::Idle, std::nullopt,
                 "Ombravel — not tracking"},
        ViewCase{"walk stops at an empty object", store("[{}," + running(kNow) + "]"), false, TrayIcon::Idle, std::nullopt,
                 "Ombravel — not tracking"},
        ViewCase{"start not a number", store(R"([{"projectId":"P","start":"x"}])"), false, TrayIcon::Idle, std::nullopt,
                 "Ombravel — not tracking"},
        ViewCase{"projects missing", R"({"entries":[)" + running(kNow) + "]}", false, TrayIcon::Idle, std::nullopt,
                 "Ombravel — not tracking"},
        ViewCase{"no timer, badge", store("[]"), true, TrayIcon::Attention, std::nullopt, "Ombravel — working without a timer"},
        ViewCase{"null", "null", false, TrayIcon::Idle, std::nullopt, "Ombravel — not tracking"},
        ViewCase{"array", "[]", false, TrayIcon::Idle, std::nullopt, "Ombravel — not tracking"},
        ViewCase{"number", "7", true, TrayIcon::Attention, std::nullopt, "Ombravel — working without a timer"},
        ViewCase{"not JSON", "{\"entries\":", false, TrayIcon::Idle, std::nullopt, "Ombravel — not tracking"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the rest is replaced: "no
      // timer, badge" becomes "no_timer__badge". Case names must still differ from each other
      // after that.
      std::string name;
      // The cast matters because std::isalnum is undefined for negative values, which a plain char
      // can have.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The parameterized cases are registered under "Cases/TrayViews", so this plain test can use the
// suite name without clashing with their fixture.
TEST(TrayViews, RunningEntryWinsOverTheBadge) {
  const auto view = trayView(statusOfText(store("[" + running(kNow) + "]")), true, kNow);
  EXPECT_EQ(view.icon, TrayIcon::Running);
}

// The icon names come from the code and the files from the theme folder, so renaming one without
// the other fails here.
TEST(TrayIconNames, EachStateHasItsOwnSymbolicIconInTheShippedTheme) {
  const std::filesystem::path status = std::filesystem::path(OMBRAVEL_ICON_THEME) / "hicolor" / "scalable" / "status";
  std::set<std::string> names;
  for (const TrayIcon icon : {TrayIcon::Idle, TrayIcon::Running, TrayIcon::Attention}) {
    const std::string name = trayIconName(icon);
    names.insert(name);
    EXPECT_TRUE(name.ends_with("-symbolic")) << name;  // the suffix is what makes desktops recolour it
    EXPECT_TRUE(std::filesystem::is_regular_file(status / (name + ".svg"))) << name;
  }
  // The set drops duplicates, so a size of three proves that no two states share an icon.
  EXPECT_EQ(names.size(), 3u);
}

// The folder is found by leaving the program's own folder and entering share/icons:
// /usr/bin/ombravel leads over /usr to /usr/share/icons. The second row shows the same step inside
// a build tree.
TEST(TrayIconNames, ThemeFolderIsShareIconsBesideTheProgramsFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/ombravel", "/usr/share/icons"},
      {"/home/ana/ombravel/build/host/ombravel", "/home/ana/ombravel/build/share/icons"},
  };
  for (const auto& [program, folder] : cases) EXPECT_EQ(iconThemeFolder(program), std::filesystem::path(folder)) << program;
}

}  // namespace
}  // namespace ombravel
