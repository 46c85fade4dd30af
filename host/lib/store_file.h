#pragma once
// The store document on disk: "store.json" in the data folder, a revision counter that
// refuses stale writes, and one backup copy per local day in "Backups".
// Safe from any thread: a save checks, writes, counts and caches under the store lock,
// and a load reads the text and its revision together.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/app_state.h"
#include "lib/bytes.h"
#include "lib/result.h"

namespace ombravel {

inline constexpr std::string_view kEmptyStoreWithBackups =
    "The data file is empty, but there are copies in the Backups folder. Replace store.json with "
    "the newest one, then try again.";
inline constexpr std::string_view kStoreNotUtf8 = "The data file does not contain valid UTF-8 text.";
inline constexpr std::string_view kStale = "stale";
inline constexpr std::string_view kUnreadableData = "Refusing to save unreadable data: ";
/** Ombravel's own documents nest a few levels; far deeper ones only cost time and memory in the windows. */
inline constexpr std::size_t kDeepestNesting = 64;
inline constexpr std::string_view kNestedTooDeeply = "it is nested more than 64 levels deep";
inline constexpr std::string_view kStoreNestedTooDeeply =
    "The data file is nested more than 64 levels deep, which Ombravel never writes. Replace store.json with the "
    "newest copy in the Backups folder, then try again.";
inline constexpr int kBackupsKept = 14;

/** The store text: from the cache, else from the file (which then fills the cache). */
Result<std::string> loadStoreText(AppState& state);

struct LoadedStore {
  std::uint64_t rev;
  std::string json;
};
Result<LoadedStore> loadStore(AppState& state);

/**
 * Saves the text when baseRev is the current revision; returns the new revision. Text with
 * the parser's padding after it (paddedForParsing) is checked without a copy.
 */
Result<std::uint64_t> setStore(AppState& state, const std::string& json, std::uint64_t baseRev);

/** Writes today's copy into the folder unless it exists, then keeps the 14 latest. */
Status saveDailyBackup(const std::filesystem::path& backupsFolder, ByteView bytes, std::string_view today);

inline constexpr std::string_view kBackupNotMade = "Today's copy of your data couldn't be made in the Backups folder: ";
/** The sentence about a copy that could not be made, once per day and reason; none when there is nothing new to tell. */
std::optional<std::string> takeBackupNotice(AppState& state);

/** Today's local date as "%Y-%m-%d". */
std::string localDateStem();

}  // namespace ombravel
