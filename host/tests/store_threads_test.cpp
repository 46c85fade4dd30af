// Several threads saving, loading and refreshing the tray at once. Run under
// ThreadSanitizer too (scripts/thread-check.sh), which must report nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "fake_timer.h"
#include "fake_tray.h"
#include "store/store_file.h"
#include "tray/tray_refresh.h"
#include "temp_folder.h"

namespace ombravel {
namespace {

constexpr auto kRunFor = std::chrono::seconds(2);

/**
 * The document a writer saves as revision `rev`: the revision is written into it, and its
 * running entry belongs to "Project <rev>", so readers can tell which save they see.
 */
std::string document(std::uint64_t rev, int writer) {
  const std::string number = std::to_string(rev);
  return R"({"rev":)" + number + R"(,"writer":)" + std::to_string(writer) +
         R"(,"projects":[{"id":"P","name":"Project )" + number + R"("}],"entries":[{"projectId":"P","start":1}],"pad":")" +
         std::string(static_cast<std::size_t>(writer + 1) * 40'000 + rev % 997, 'x') + "\"}";
}

/** The revision a document says it was saved as; 0 for the empty first-run text. */
std::uint64_t revisionIn(const std::string& text) {
  if (text.empty()) return 0;
  return std::stoull(text.substr(text.find(':') + 1));
}

std::uint64_t revisionShownBy(const std::optional<TrayStatus>& status) {
  return status ? std::stoull(status->projectName.substr(std::string("Project ").size())) : 0;
}

class StoreThreads : public tests::TempFolderTest {};

TEST_F(StoreThreads, SavesLoadsAndTheTrayAgreeOnEveryRevision) {
  AppState state(root);
  tests::FakeTray tray;
  tests::FakeTimer timer;
  TrayTicker ticker(state, tray, timer);
  const auto deadline = std::chrono::steady_clock::now() + kRunFor;
  const auto running = [&] { return std::chrono::steady_clock::now() < deadline; };

  constexpr int kWriters = 3;
  std::vector<std::vector<std::uint64_t>> acknowledged(kWriters);
  std::atomic<int> staleRefusals{0};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < kWriters; ++writer) {
    threads.emplace_back([&, writer] {
      while (running()) {
        const auto loaded = loadStore(state);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_EQ(revisionIn(loaded.value().json), loaded.value().rev) << "text and revision read apart";
        const std::uint64_t base = loaded.value().rev;
        if (base > 0) {
          // A base that is already behind is refused, however the other writers are doing.
          const auto behind = setStore(state, document(base, writer), base - 1);
          ASSERT_FALSE(behind.ok());
          EXPECT_EQ(behind.error(), kStale);
        }
        const auto saved = setStore(state, document(base + 1, writer), base);
        if (saved.ok()) {
          ASSERT_EQ(saved.value(), base + 1);
          acknowledged[writer].push_back(saved.value());
        } else {
          ASSERT_EQ(saved.error(), kStale);
          ++staleRefusals;
        }
      }
    });
  }
  threads.emplace_back([&] {
    std::uint64_t lastShown = 0;
    while (running()) {
      refreshTray(state, tray, nowMs());
      const std::uint64_t shown = revisionShownBy(state.trayStatus.get());
      ASSERT_GE(shown, lastShown) << "the tray went back to an older save";
      lastShown = shown;
    }
  });
  for (auto& thread : threads) thread.join();

  std::vector<std::uint64_t> all;
  for (const auto& revisions : acknowledged) all.insert(all.end(), revisions.begin(), revisions.end());
  std::ranges::sort(all);
  ASSERT_FALSE(all.empty());
  std::vector<std::uint64_t> consecutive(all.size());
  std::iota(consecutive.begin(), consecutive.end(), 1);
  EXPECT_EQ(all, consecutive) << "every acknowledged save has its own revision, one after another";
  EXPECT_GT(staleRefusals.load(), 0) << "the writers never met: the run proves nothing";

  const auto latest = loadStore(state);
  ASSERT_TRUE(latest.ok());
  EXPECT_EQ(latest.value().rev, all.back());
  EXPECT_EQ(revisionIn(latest.value().json), all.back());
  // Compared as a whole, not printed: the texts are large.
  EXPECT_TRUE(latest.value().json == tests::readText(root / "store.json")) << "the cache differs from the file";
  EXPECT_EQ(revisionShownBy(state.trayStatus.get()), all.back());
  EXPECT_FALSE(tray.shows().empty());
}

TEST_F(StoreThreads, TheTrayIsRefreshedWhileASaveHoldsTheStore) {
  AppState state(root);
  tests::FakeTray tray;
  std::promise<void> holding, release;
  std::thread saver([&] {
    state.store.with([&](StoreState&) {
      holding.set_value();
      release.get_future().wait();
    });
  });
  holding.get_future().wait();
  auto refreshed = std::async(std::launch::async, [&] { refreshTray(state, tray, nowMs()); });
  const bool done = refreshed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  release.set_value();
  saver.join();
  EXPECT_TRUE(done) << "the tray waited for the store";
}

}  // namespace
}  // namespace ombravel
