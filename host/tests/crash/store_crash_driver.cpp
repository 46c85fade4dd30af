// The store file under sudden death: store_crash.py runs this program, kills it at random
// moments and asks it afterwards what a restarted program would load.
//
//   store_crash_driver save <data folder>
//       Loads the store and says "ready", then saves documents numbered one after the other
//       for ever, each a little longer than the last. After every save that setStore
//       acknowledged, the number goes out on standard output at once, so the killer knows it
//       even after the kill.
//   store_crash_driver check <data folder> <last acknowledged number>
//       Loads the store as the program does and prints one JSON line: what was loaded
//       ("acknowledged", "saving" for the next number, "lost" for an older document,
//       "damaged" for anything else), the readable and damaged copies in Backups and the
//       temporary files left behind.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "store/store_file.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using namespace ombravel;

constexpr std::uint64_t kLongestDocument = 1000;  // entries; the length then starts again from one
constexpr std::uint64_t kSavesPerDay = 20;

/** Document number n: valid JSON that names its number first and grows with n. Number 0 is the empty store. */
std::string document(std::uint64_t number) {
  if (number == 0) return "";
  std::string text = "{\"seq\":" + std::to_string(number) + ",\"projects\":[{\"id\":\"P\",\"name\":\"Website\"}],\"entries\":[";
  const std::uint64_t entries = 1 + number % kLongestDocument;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t start = 1'750'000'000'000 + i * 3'600'000;
    text += (i ? ",\n" : "\n") + std::string("{\"id\":\"E-") + std::to_string(number) + "-" + std::to_string(i) +
            "\",\"projectId\":\"P\",\"start\":" + std::to_string(start) + ",\"end\":" + std::to_string(start + 900'000) +
            ",\"notes\":\"Review\"}";
  }
  return text + "]}";
}

/** The number a document claims, when the text is exactly that document. */
std::optional<std::uint64_t> documentNumber(std::string_view text) {
  if (text.empty()) return 0;
  constexpr std::string_view prefix = "{\"seq\":";
  if (!text.starts_with(prefix)) return std::nullopt;
  std::uint64_t number = 0;
  for (std::size_t i = prefix.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (document(number) != text) return std::nullopt;
  return number;
}

/** A made-up day per kSavesPerDay saves, so that daily copies are written and pruned often. */
std::string dayOf(std::uint64_t number) {
  using namespace std::chrono;
  const year_month_day day{sys_days{2000y / January / 1} + days(static_cast<int>(number / kSavesPerDay))};
  char stem[16];
  std::snprintf(stem, sizeof stem, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return stem;
}

int save(const fs::path& folder) {
  AppState state(folder);
  auto loaded = loadStore(state);
  const auto start = loaded.ok() ? documentNumber(loaded.value().json) : std::nullopt;
  if (!start) {
    std::cerr << "cannot continue from the store: " << (loaded.ok() ? "unknown document" : loaded.error()) << '\n';
    return 2;
  }
  std::uint64_t rev = loaded.value().rev;
  std::cout << "ready" << std::endl;
  for (std::uint64_t number = *start + 1;; ++number) {
    const std::string text = document(number);
    auto saved = setStore(state, text, rev);
    if (!saved.ok()) {
      std::cerr << "save " << number << " failed: " << saved.error() << '\n';
      return 1;
    }
    rev = saved.value();
    std::cout << number << std::endl;  // flushed: written to the pipe before the next save begins
    (void)saveDailyBackup(folder / "Backups", asBytes(text), dayOf(number));  // a missing copy fails no save
  }
}

int check(const fs::path& folder, std::uint64_t acknowledged) {
  nlohmann::ordered_json report;
  AppState state(folder);
  const auto loaded = loadStore(state);
  const auto number = loaded.ok() ? documentNumber(loaded.value().json) : std::nullopt;
  if (number == acknowledged) {
    report["store"] = "acknowledged";
  } else if (number == acknowledged + 1) {
    report["store"] = "saving";
  } else if (number && *number < acknowledged) {
    report["store"] = "lost";
  } else {
    report["store"] = "damaged";
    report["detail"] = loaded.ok() ? "loaded " + std::to_string(loaded.value().json.size()) + " bytes" : loaded.error();
  }
  int readable = 0;
  nlohmann::json damaged = nlohmann::json::array();
  nlohmann::json leftovers = nlohmann::json::array();
  if (platform::canStat(folder / "store.tmp")) leftovers.push_back("store.tmp");
  const auto names = platform::listFolder(folder / "Backups");
  for (const std::string& name : names.ok() ? names.value() : std::vector<std::string>{}) {
    if (name.ends_with(".tmp")) leftovers.push_back("Backups/" + name);
    if (!name.ends_with(".json")) continue;
    const auto bytes = platform::readFile(folder / "Backups" / name);
    const auto copy = bytes.ok() ? documentNumber({reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()})
                                 : std::nullopt;
    if (copy && *copy > 0 && *copy <= acknowledged + 1) {
      ++readable;
    } else {
      damaged.push_back(name);
    }
  }
  report["backups"] = readable;
  report["damagedBackups"] = damaged;
  report["leftovers"] = leftovers;
  std::cout << report.dump() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 2 ? argv[1] : "";
  if (mode == "save" && argc == 3) return save(argv[2]);
  if (mode == "check" && argc == 4) return check(argv[2], std::stoull(argv[3]));
  std::cerr << "usage: store_crash_driver save <data folder>\n"
               "       store_crash_driver check <data folder> <last acknowledged number>\n";
  return 64;
}
