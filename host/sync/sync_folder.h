#pragma once
// This computer's side of the sync folder on disk. In the data folder: "sync.json" (the
// folder, this computer's device id and name), "sync.key" (the derived key, owner only) and
// "sync-state.json" (the other computers and the time of the last merge, for the status).
// In the sync folder: "ombravel-space.json" (how the key is derived) and one sealed file per
// computer, "<device>.sync"; this computer writes only its own and never removes any.
//
// Threads: every call is safe from any thread; a SyncFolder serialises its own calls.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "base/thread_safety.h"
#include "sync/sealed_file.h"

namespace ombravel::sync {

namespace fs = std::filesystem;

constexpr std::string_view kSpaceFileName = "ombravel-space.json";
constexpr std::string_view kDeviceFileExtension = ".sync";
constexpr std::string_view kSettingsFileName = "sync.json";

struct SyncSettings {
  fs::path folder;
  std::string device;
  std::string name;
};

/** This computer's sync settings, or none when it doesn't sync. */
std::optional<SyncSettings> readSyncSettings(const fs::path& dataDir);

/**
 * Joins the space in `folder`, or creates it when the folder has none, and keeps the key
 * and settings in the data folder. A passphrase that isn't the space's is refused with the
 * sentence the user sees, and nothing is written anywhere.
 */
Result<SyncSettings> setUpSync(const fs::path& dataDir, const fs::path& folder, std::string_view passphrase);

/** This computer stops syncing; the folder and everyone's files stay as they are, and so does the base. */
void stopSync(const fs::path& dataDir);

/** A file another computer wrote, as it reads; `text` is none when it couldn't be read. */
struct PeerFile {
  std::string device;
  std::optional<std::string> text;
};

/** Another computer as the last merge knew it. */
struct Peer {
  std::string device;
  std::string name;
  std::optional<double> lastChange;
};

class SyncFolder {
 public:
  explicit SyncFolder(fs::path dataDir);

  /** Reads the settings again (after a setup or stop, here or from a terminal); answers whether they changed. */
  bool reload();
  std::optional<SyncSettings> settings() const;
  const fs::path& dataDir() const { return dataDir_; }

  /** Seals and writes this computer's file in place of the last one (temporary file, then rename). */
  Status writeOwn(std::string_view text);
  /** This computer's file as it last wrote it; none when there is none yet or it can't be read. */
  std::optional<std::string> readOwn() const;

  /**
   * The other computers' files that changed since they were last read (by size and time of
   * change), or all of them. A file that can't be read is answered without text, and its
   * sentence becomes the problem until the file changes and reads.
   */
  std::vector<PeerFile> readChanged(bool all);

  /** Records a merge: the computers it knew, its time and the interface's problem, if any. */
  Status merged(std::vector<Peer> peers, double nowMs, std::optional<std::string> problem);

  /** The status the settings and "ombravel sync status" show. */
  nlohmann::ordered_json status() const;

  /** The library as of the last merge, kept in the data folder for the next start; it belongs with this computer's own file. */
  Status writeBase(std::string_view text);
  std::optional<std::string> readBase() const;

 private:
  struct Seen {
    std::uintmax_t size = 0;
    fs::file_time_type changed;
  };

  bool reloadLocked() REQUIRES(mutex_);
  std::string peerName(const std::string& device) const REQUIRES(mutex_);
  nlohmann::ordered_json statusLocked() const REQUIRES(mutex_);
  void saveState() const REQUIRES(mutex_);

  mutable Mutex mutex_;
  fs::path dataDir_;
  std::optional<SyncSettings> settings_ GUARDED_BY(mutex_);
  std::optional<Key> key_ GUARDED_BY(mutex_);
  std::map<std::string, Seen> seen_ GUARDED_BY(mutex_);
  std::map<std::string, std::string> unreadable_ GUARDED_BY(mutex_);
  std::vector<Peer> peers_ GUARDED_BY(mutex_);
  std::optional<double> lastMerged_ GUARDED_BY(mutex_);
  std::optional<std::string> mergeProblem_ GUARDED_BY(mutex_);
};

/** The status of the computer whose data folder this is, read from its files (the program needn't run). */
nlohmann::ordered_json readStatus(const fs::path& dataDir);

}  // namespace ombravel::sync
