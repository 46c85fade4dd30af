#pragma once
// Updating the program from its signed release feed. The feed is an HTTPS address that
// answers with a manifest (see README, "Releases and updates"); a release is installed only
// when its minisign signature verifies against the program's public key. The program is one
// file, so installing replaces that file atomically, and only when the user may write it.
//
// Threads: safe from any thread; check and install wait for the network, so they belong on a
// worker. Calls are taken one at a time, except cancel, which ends the one under way.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/json.h"
#include "base/result.h"
#include "base/thread_safety.h"
#include "platform/https.h"

namespace ombravel {

inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";
inline constexpr std::string_view kInstalledBySystem =
    "Ombravel was installed by the system's package manager. Update it there.";

struct UpdateSettings {
  std::string feed;       // https address of the manifest; empty when this build has none
  std::string publicKey;  // the minisign public key file's text
  std::string caFile;     // certificate authorities to trust instead of the system's (tests)
  std::filesystem::path program;
  std::string runningVersion;
};

struct Release {
  std::string version;
  std::string notes;
  std::string url;
  std::string signature;  // the .minisig file's text
};

/** The release for the platform in the manifest text; the failure says what is wrong with it. */
Result<Release> readManifest(std::string_view text, std::string_view platform);
/** Whether the dotted version (1.2.3) is newer than the running one; unreadable versions are never newer. */
bool isNewer(std::string_view candidate, std::string_view running);
/** The name a release's file is signed under: ombravel-<version>-linux-x86_64. */
std::string releaseFileName(std::string_view version);
/**
 * Whether a downloaded file may replace the program: signed with the key, its trusted comment
 * naming this release ("version:<version> file:<releaseFileName>"), newer than the running
 * version, and a program. The failure says which of these it is not.
 */
Status acceptRelease(ByteView file, const Release& release, const UpdateSettings& settings);

class Updater {
 public:
  explicit Updater(UpdateSettings settings, std::unique_ptr<platform::Https> https = platform::Https::create())
      : settings_(std::move(settings)), https_(std::move(https)) {}

  /** null when this is the newest version; else version, notes and whether it can be installed here. */
  Result<Json> check() EXCLUDES(mutex_);
  /** Downloads the release found by the last check, verifies it and replaces the program file. */
  Status install() EXCLUDES(mutex_);
  /** The program is quitting: the transfer under way ends within a second and no other starts. */
  void cancel() { cancelled_ = true; }
  /** False for a build without a feed or key: the system's package manager updates it. */
  bool updatesItself() const { return !settings_.feed.empty() && !settings_.publicKey.empty(); }

 private:
  bool programWritable() const;

  const UpdateSettings settings_;
  const std::unique_ptr<platform::Https> https_;
  Mutex mutex_;
  std::optional<Release> found_ GUARDED_BY(mutex_);
  std::atomic<bool> cancelled_{false};
};

}  // namespace ombravel
