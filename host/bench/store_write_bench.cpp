// Times the whole set_store command and setStore against the bare durable write they cannot avoid (write, flush, rename,
// flush of the folder) for stores of 1 MB and 10 MB, in a temporary folder. The command
// should stay within twice the bare write (the ratio column); this prints the figures, it judges nothing.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/json_check.h"
#include "store/store_commands.h"
#include "store/store_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;

/** A store shaped like a real one: a few clients and projects, then many time entries. */
std::string syntheticStore(std::size_t approximateBytes) {
  nlohmann::ordered_json store = {
      {"version", 3}, {"clients", nlohmann::ordered_json::array()}, {"entries", nlohmann::ordered_json::array()}};
  for (int i = 0; i < 20; ++i) {
    store["clients"].push_back({{"id", "C0FFEE00-0000-4000-8000-" + std::to_string(100000000000 + i)},
                                {"name", "Client " + std::to_string(i)},
                                {"hourlyRateCents", 9500 + i * 100},
                                {"projects", {{{"id", "P-" + std::to_string(i)}, {"name", "Website relaunch"}}}}});
  }
  const std::int64_t start = 1741338000000;
  for (int i = 0; store.dump(2).size() < approximateBytes; ++i) {
    for (int j = 0; j < 500; ++j) {
      const std::int64_t begin = start + (i * 500 + j) * 3'600'000LL;
      store["entries"].push_back({{"id", "E1A2B3C4-D5E6-4F70-8123-" + std::to_string(200000000000 + i * 500 + j)},
                                  {"clientId", "C0FFEE00-0000-4000-8000-" + std::to_string(100000000000 + j % 20)},
                                  {"projectId", "P-" + std::to_string(j % 20)},
                                  {"start", begin},
                                  {"end", begin + 2'700'000},
                                  {"note", "Design review with the client, notes \u00e9t\u00e9 #" + std::to_string(j)},
                                  {"billable", j % 3 != 0}});
    }
  }
  return store.dump(2);
}

/** No windows in a benchmark: events go nowhere. */
class NoWindows final : public ombravel::Shell {
 public:
  void emit(std::string_view, const ombravel::Json&, std::string_view) override {}
  void deliver(std::string_view, const ombravel::Json&, std::string_view, std::function<void(bool)> received) override {
    received(false);
  }
  void showMainWindow() override {}
  void hideWindow(std::string_view) override {}
  void startPanel() override {}
};

/** Nor a tray. */
class NoTray final : public ombravel::platform::Tray {
 public:
  void show(const ombravel::TrayView&, bool) override {}
  bool shown() const override { return false; }
};

void durableWrite(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = fs::path(path).replace_extension("tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) std::abort();
    done += static_cast<std::size_t>(written);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), path.c_str());
  const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(folder);
  ::close(folder);
}

template <class F>
double millisecondsOf(F&& work) {
  const auto begin = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

void measure(const fs::path& folder, std::size_t bytes) {
  const std::string json = syntheticStore(bytes);
  ombravel::AppState state(folder / "store");
  std::uint64_t rev = 0;
  // The first save of a day also writes the day's copy; later saves are the common case.
  if (!ombravel::setStore(state, json, rev++).ok()) std::abort();

  // The whole command as a window sends it: the short request is decoded, the store text
  // beside it is taken over (copied out of the page's message, as the shell does), then saved.
  NoWindows windows;
  ombravel::CommandRouter router;
  NoTray tray;
  ombravel::registerStoreCommands(router, state, windows, tray);
  const auto request = [&](std::uint64_t base) {
    return ombravel::jsonText({{"command", "set_store"}, {"args", {{"baseRev", base}}}, {"beside", "json"}});
  };

  std::vector<double> saves, writes, checks, commands;
  for (int run = 0; run < kRuns; ++run) {
    const std::string call = request(rev);
    commands.push_back(millisecondsOf([&] {
      if (!router.dispatch("main", call, std::string(json)).ok()) std::abort();
    }));
    ++rev;
    writes.push_back(millisecondsOf([&] { durableWrite(folder / "bare.json", json); }));
    saves.push_back(millisecondsOf([&] {
      if (!ombravel::setStore(state, json, rev++).ok()) std::abort();
    }));
    checks.push_back(millisecondsOf([&] {
      if (ombravel::jsonSyntaxError(json)) std::abort();
    }));
  }
  const double command = median(commands), write = median(writes);
  std::printf("%8.1f MB %12.2f ms %12.2f ms %12.2f ms %8.2fx %12.2f ms\n", static_cast<double>(json.size()) / 1e6,
              command, median(saves), write, command / write, median(checks));
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "ombravel-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path folder = pattern;
  std::printf("median of %d runs in %s\n", kRuns, folder.c_str());
  std::printf("%11s %15s %15s %15s %9s %15s\n", "store", "command", "set_store", "durable write", "ratio",
              "syntax check");
  for (const std::size_t bytes : {1'000'000u, 10'000'000u}) measure(folder, bytes);
  fs::remove_all(folder);
}
