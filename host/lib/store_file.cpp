#include "lib/store_file.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <utility>
#include <vector>

#include "lib/json_check.h"
#include "lib/tray_status.h"
#include "lib/utf8.h"
#include "platform/files.h"

namespace ombravel {

namespace {

namespace fs = std::filesystem;

fs::path storePath(const AppState& state) { return state.dataDir / "store.json"; }
fs::path backupsFolder(const AppState& state) { return state.dataDir / "Backups"; }

/** What one parse tells of a store text: its syntax error, whether it nests too deeply, and the tray status. */
struct StoreTextReading {
  std::optional<std::string> syntaxError;
  bool nestedTooDeeply = false;
  std::optional<TrayStatus> trayStatus;
};

/** Text with the parser's padding after it is read in place (see paddedForParsing). */
StoreTextReading readStoreText(const std::string& text) {
  StoreTextReading reading;
  const auto readTray = [&](const simdjson::dom::element& root) { reading.trayStatus = trayStatusOf(root); };
  if (readJson(text, kDeepestNesting, readTray)) return reading;
  // The fast parser refused it: the thorough one decides and describes.
  reading.syntaxError = jsonSyntaxError(text);
  reading.nestedTooDeeply = !reading.syntaxError && nestingDepth(text, kDeepestNesting) > kDeepestNesting;
  return reading;
}

bool isBlank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!utf8::isWhiteSpace(utf8::next(text, pos))) return false;
  }
  return true;
}

/** "x.json" counts as a copy; ".json" and "x.JSON" do not. */
bool hasJsonExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "json";
}

bool backupsPresent(const AppState& state) {
  const auto names = platform::listFolder(backupsFolder(state));
  return names.ok() && std::ranges::any_of(names.value(), hasJsonExtension);
}

/** A stem "%Y-%m-%d" naming a day that exists (not 2025-02-30). */
bool isCalendarDate(std::string_view stem) {
  if (stem.size() != 10 || stem[4] != '-' || stem[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (stem[i] < '0' || stem[i] > '9') return false;
  }
  const auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (stem[i] - '0');
    return value;
  };
  const std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  return date.ok();
}

bool isDatedCopy(std::string_view name) {
  return name.size() == 15 && name.ends_with(".json") && isCalendarDate(name.substr(0, 10));
}

Result<std::string> readStoreFile(const fs::path& path) {
  auto text = platform::readTextFile(path, kParserPadding);
  if (!text.ok()) return Result<std::string>::failure(path.string() + ": " + text.error());
  if (!isValidUtf8(text.value())) return Result<std::string>::failure(std::string(kStoreNotUtf8));
  return text;
}

/** The cached text, read from the file when nothing is cached; the caller holds the store lock. */
Result<std::string> cachedText(AppState& state, StoreState& store) {
  if (store.text) return *store.text;
  std::string text;  // no file yet: a first run starts from the empty document
  const fs::path path = storePath(state);
  if (platform::canStat(path)) {
    auto read = readStoreFile(path);
    if (!read.ok()) return read;
    text = std::move(read).value();
    // An emptied file next to copies is a damaged store, not a new one: saving over it
    // would bury the copies under an empty document.
    if (isBlank(text) && backupsPresent(state)) {
      return Result<std::string>::failure(std::string(kEmptyStoreWithBackups));
    }
  }
  // Text that is not JSON is handed over uncached, so a repaired file is read again.
  StoreTextReading reading = readStoreText(text);
  if (reading.nestedTooDeeply) return Result<std::string>::failure(std::string(kStoreNestedTooDeeply));
  if (text.empty() || !reading.syntaxError) store.text = text;
  state.trayStatus.set(std::move(reading.trayStatus));
  return text;
}

}  // namespace

Result<std::string> loadStoreText(AppState& state) {
  return state.store.with([&](StoreState& store) { return cachedText(state, store); });
}

Result<LoadedStore> loadStore(AppState& state) {
  return state.store.with([&](StoreState& store) -> Result<LoadedStore> {
    auto text = cachedText(state, store);
    if (!text.ok()) return Result<LoadedStore>::failure(text.error());
    return LoadedStore{store.rev, std::move(text).value()};
  });
}

Result<std::uint64_t> setStore(AppState& state, const std::string& json, std::uint64_t baseRev) {
  using Revision = Result<std::uint64_t>;
  // Reading the text needs no shared state, so a large one is read before taking the lock.
  StoreTextReading reading = readStoreText(json);
  if (reading.nestedTooDeeply) reading.syntaxError = std::string(kNestedTooDeeply);
  // Check, write, count and cache as one step: no other save or load sees half of it.
  return state.store.with([&](StoreState& store) -> Revision {
    if (baseRev != store.rev) return Revision::failure(std::string(kStale));
    if (reading.syntaxError) return Revision::failure(std::string(kUnreadableData) + *reading.syntaxError);
    Status written = platform::onFile(storePath(state), platform::writeFileAtomic(storePath(state), asBytes(json)));
    if (!written.ok()) return Revision::failure(written.error());
    ++store.rev;
    // A copy is a courtesy: when it cannot be made the save still counts, and the user is
    // told once a day for each reason, since every error page points at these copies.
    const std::string today = localDateStem();
    if (Status copied = saveDailyBackup(backupsFolder(state), asBytes(json), today); !copied.ok()) {
      const std::string failure = today + " " + copied.error();
      if (failure != store.reportedBackupFailure) {
        store.reportedBackupFailure = failure;
        store.backupNotice = std::string(kBackupNotMade) + copied.error() + ". Your changes are saved.";
      }
    }
    // Set under the store lock, so the tray never shows an older save after a newer one.
    state.trayStatus.set(std::move(reading.trayStatus));
    // Assigning into the cached text reuses its memory, which a large store notices.
    if (store.text) {
      store.text->assign(json);
    } else {
      store.text.emplace(json);
    }
    return store.rev;
  });
}

Status saveDailyBackup(const fs::path& folder, ByteView bytes, std::string_view today) {
  const fs::path copy = folder / (std::string(today) + ".json");
  if (platform::canStat(copy)) return success();
  if (Status written = platform::writeFileAtomic(copy, bytes); !written.ok()) return written;
  const auto names = platform::listFolder(folder);
  if (!names.ok()) return success();  // the copy is made; pruning waits for another day
  std::vector<std::string> dated;
  std::ranges::copy_if(names.value(), std::back_inserter(dated), isDatedCopy);
  std::ranges::sort(dated);  // "%Y-%m-%d" sorts oldest first
  for (std::size_t i = 0; i + kBackupsKept < dated.size(); ++i) platform::removeFile(folder / dated[i]);
  // A crash during an earlier day's copy leaves its temporary file; nothing else writes them.
  for (const auto& name : names.value()) {
    if (name.size() == 14 && name.ends_with(".tmp") && isCalendarDate(name.substr(0, 10)) && name.substr(0, 10) != today) {
      platform::removeFile(folder / name);
    }
  }
  return success();
}

std::optional<std::string> takeBackupNotice(AppState& state) {
  return state.store.with([](StoreState& store) { return std::exchange(store.backupNotice, std::nullopt); });
}

std::string localDateStem() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stem[32];
  std::strftime(stem, sizeof stem, "%Y-%m-%d", &local);
  return stem;
}

}  // namespace ombravel
