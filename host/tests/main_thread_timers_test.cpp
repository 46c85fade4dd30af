// The host's own timed work, the quit handshake and the tray's ticker, on fake timers: what
// they do when, without waiting for real time to pass.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/quit.h"
#include "fake_clock.h"
#include "fake_timer.h"
#include "fake_tray.h"
#include "temp_folder.h"
#include "tray/tray_refresh.h"

namespace ombravel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

/** Records the events sent to the windows. */
struct RecordingShell final : Shell {
  // The view may point into memory that ends with the call, so the name is copied into an owned
  // string. Payload and target are dropped because the tests compare names and counts.
  void emit(std::string_view event, const Json&, std::string_view) override { events.emplace_back(event); }
  // Reports failure before returning, so a caller that waits for the answer is not left hanging.
  void deliver(std::string_view, const Json&, std::string_view, std::function<void(bool)> received) override {
    received(false);
  }
  void showMainWindow() override {}
  void hideWindow(std::string_view) override {}
  void startPanel() override {}

  std::vector<std::string> events;
};

// Members are built in declaration order, so quit must stay last: it is constructed from shell and
// timer, and its callbacks write to stops and ends. Those callbacks capture this, so the object
// must stay where it was built.
struct Handshake {
  RecordingShell shell;
  tests::FakeTimer timer;
  int stops = 0;
  int ends = 0;
  // The 2 is the number of answers the handshake waits for before it ends.
  QuitHandshake quit{shell, timer, 2, [this] { ++stops; }, [this] { ++ends; }};
};

TEST(QuitHandshake, EndsOnceEveryWindowHasSaved) {
  Handshake handshake;
  handshake.quit.request();
  EXPECT_EQ(handshake.shell.events, std::vector<std::string>{"quit-requested"});
  EXPECT_EQ(handshake.stops, 1);
  handshake.quit.windowReady();
  EXPECT_EQ(handshake.ends, 0);
  handshake.quit.windowReady();
  EXPECT_EQ(handshake.ends, 1);
  // Neither the time running out nor a late answer ends it again.
  handshake.timer.advance(seconds(5));
  handshake.quit.windowReady();
  EXPECT_EQ(handshake.ends, 1);
  EXPECT_EQ(handshake.timer.running(), 0u);
}

TEST(QuitHandshake, EndsAfterThreeSecondsWhenAWindowNeverAnswers) {
  Handshake handshake;
  handshake.quit.request();
  handshake.quit.windowReady();
  // One of two answers is in, so the deadline alone can end this. It lies at exactly 3000 ms:
  // nothing at 2999, the end one millisecond later.
  handshake.timer.advance(milliseconds(2999));
  EXPECT_EQ(handshake.ends, 0);
  handshake.timer.advance(milliseconds(1));
  EXPECT_EQ(handshake.ends, 1);
}

TEST(QuitHandshake, OnlyAnswersAfterTheRequestCountAndASecondRequestChangesNothing) {
  Handshake handshake;
  // Two answers would satisfy the count if early ones were kept. After the request a single answer
  // still leaves ends at 0, which shows that they were discarded.
  handshake.quit.windowReady();
  handshake.quit.windowReady();
  EXPECT_EQ(handshake.ends, 0) << "nothing was asked yet";
  handshake.quit.request();
  handshake.timer.advance(seconds(2));
  // If this restarted the deadline, the end would come at 2 + 3 = 5 seconds and the last check, at
  // 3 seconds, would fail.
  handshake.quit.request();
  EXPECT_EQ(handshake.stops, 1);
  EXPECT_EQ(handshake.shell.events.size(), 1u);
  handshake.quit.windowReady();
  EXPECT_EQ(handshake.ends, 0);
  handshake.timer.advance(seconds(1));  // three seconds after the first request
  EXPECT_EQ(handshake.ends, 1);
}

class TrayTickerTest : public tests::TempFolderTest {};

TEST_F(TrayTickerTest, TheRunningTimeAdvancesOnceASecondUntilTheTickerGoes) {
  // Milliseconds since the Unix epoch, 22:13:20 UTC on 2023-11-14, so the two added minutes stay
  // within the day given to the clock.
  constexpr double kStart = 1'700'000'000'000;
  tests::FakeClock clock(kStart, "2023-11-14");
  AppState state(root, clock);
  state.trayStatus.set(TrayStatus{"Website", "time", kStart});
  tests::FakeTray tray;
  tests::FakeTimer timer;
  {
    // The inner block destroys the ticker while state, tray and timer still live, so that the last
    // advance can show that it stopped.
    TrayTicker ticker(state, tray, timer);
    // The title shows minutes: each tick finds the clock a minute on.
    for (int tick = 1; tick <= 2; ++tick) {
      // The clock moves before the timer fires because the tick reads the time while it runs.
      clock.set(kStart + tick * 60'000, "2023-11-14");
      timer.advance(seconds(1));
    }
    timer.advance(milliseconds(999));
    // 999 ms after the second tick is still short of a third. The assertion also guards the
    // indexing of entries 0 and 1 below.
    ASSERT_EQ(tray.shows().size(), 2u);
    for (int tick = 1; tick <= 2; ++tick) {
      // The expected text comes from the same function the views are built with, so this checks
      // which status and time reach the tray, not the wording.
      const TrayView expected = trayView(state.trayStatus.get(), false, kStart + tick * 60'000);
      EXPECT_EQ(tray.shows()[tick - 1].view.title, expected.title) << tick;
      EXPECT_EQ(tray.shows()[tick - 1].view.tooltip, expected.tooltip) << tick;
    }
    EXPECT_NE(tray.shows()[0].view.title, tray.shows()[1].view.title) << "the time did not advance";
    EXPECT_TRUE(tray.shows()[0].imageChanged) << "the first view brings the image";
    EXPECT_FALSE(tray.shows()[1].imageChanged);
  }
  // A ticker that was still alive would add five views here.
  timer.advance(seconds(5));
  EXPECT_EQ(tray.shows().size(), 2u);
}

}  // namespace
}  // namespace ombravel
