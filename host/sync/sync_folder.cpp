/*
 * Keeps this computer's part in a sync folder: settings, key, merge state and base in the data
 * folder, a sealed file per computer in the shared one. setUpSync() and stopSync() change only
 * files; a SyncFolder takes the result in through reload() and until then works with the settings
 * and key it has. readChanged() hands out the other computers' texts, the caller merges them, and
 * merged() records the outcome. reloadLocked(), statusLocked(), peerName() and saveState() expect
 * the mutex to be held already.
 */
#include "sync/sync_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/files.h"
#include "platform/random.h"

namespace ombravel::sync {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kKeyFileName = "sync.key";
constexpr std::string_view kStateFileName = "sync-state.json";
constexpr std::string_view kBaseFileName = "sync-base.json";
constexpr std::size_t kDeviceIdBytes = 16;
/** Longer than any device id this program gives; other names are not a computer's file. */
constexpr std::size_t kMaxDeviceIdChars = 64;

std::string hexText(ByteView bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : bytes) {
    // High half first: 0x4f gives `4f`, so 16 random bytes make an id of 32 characters.
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 15]);
  }
  return text;
}

bool isDeviceId(std::string_view text) {
  // An id becomes a file name. Allowing just digits and a to f keeps slashes and dots out of the
  // path and refuses names such as `3f (copy)`.
  return !text.empty() && text.size() <= kMaxDeviceIdChars &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string computerName() {
  char name[256] = {};
  // One byte is held back because a name cut to fit may come without its ending zero.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "This computer";
  return name;
}

Json readJsonFile(const fs::path& path) {
  const auto text = platform::readTextFile(path, 0);
  // A file that is missing, malformed or holds no object reads as null, in which textIn() and
  // numberIn() find nothing.
  if (!text.ok()) return Json();
  auto json = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  return json.is_object() ? json : Json();
}

std::string textIn(const Json& object, const char* key) {
  const auto found = object.is_object() ? object.find(key) : object.end();
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

std::optional<double> numberIn(const Json& object, const char* key) {
  const auto found = object.is_object() ? object.find(key) : object.end();
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

Status writeJsonFile(const fs::path& path, const Json& json) {
  return platform::onFile(path, platform::writeFileAtomic(path, asBytes(json.dump(2) + "\n")));
}

/** The device id and name this computer keeps across setups, so that its file in a folder stays its own. */
std::pair<std::string, std::string> identity(const fs::path& dataDir) {
  const Json settings = readJsonFile(dataDir / kSettingsFileName);
  if (isDeviceId(textIn(settings, "device"))) return {textIn(settings, "device"), textIn(settings, "name")};
  const auto random = platform::secureRandomBytes(kDeviceIdBytes);
  return {random.ok() ? hexText(random.value()) : "", computerName()};
}

Result<Key> readKey(const fs::path& dataDir) {
  const auto bytes = platform::readFile(dataDir / kKeyFileName);
  // The size is checked before the copy, which would run past the array with a longer file.
  if (!bytes.ok() || bytes.value().size() != kKeyBytes) return Result<Key>::failure("The sync key is missing; set up syncing again.");
  Key key{};
  std::copy(bytes.value().begin(), bytes.value().end(), key.begin());
  return key;
}

Result<Key> spaceKey(const fs::path& folder, std::string_view passphrase) {
  const fs::path spaceFile = folder / kSpaceFileName;
  if (!platform::canStat(spaceFile)) {
    const auto random = platform::secureRandomBytes(kSaltBytes + kNonceBytes);
    if (!random.ok()) return Result<Key>::failure(random.error());
    auto created = createSpace(passphrase, random.value());
    if (!created.ok()) return Result<Key>::failure(created.error());
    // The description is in place before the key is returned: files sealed with a key whose salt
    // was never saved could not be opened from the passphrase again.
    const Status written = platform::writeFileAtomic(spaceFile, asBytes(writeSpace(created.value().first)));
    if (!written.ok()) return Result<Key>::failure(platform::onFile(spaceFile, written).error());
    return created.value().second;
  }
  const auto text = platform::readTextFile(spaceFile, 0);
  if (!text.ok()) return Result<Key>::failure(platform::onFile(spaceFile, Status::failure(text.error())).error());
  const auto space = readSpace(text.value());
  if (!space.ok()) return Result<Key>::failure(space.error());
  return unlockSpace(passphrase, space.value());
}

}  // namespace

std::optional<SyncSettings> readSyncSettings(const fs::path& dataDir) {
  const Json json = readJsonFile(dataDir / kSettingsFileName);
  SyncSettings settings{textIn(json, "folder"), textIn(json, "device"), textIn(json, "name")};
  // A stopped computer still has this file, with id and name but no folder, and reads as not
  // syncing.
  if (settings.folder.empty() || !isDeviceId(settings.device)) return std::nullopt;
  return settings;
}

Result<SyncSettings> setUpSync(const fs::path& dataDir, const fs::path& folder, std::string_view passphrase) {
  if (passphrase.empty()) return Result<SyncSettings>::failure("Enter a sync passphrase.");
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) {
    return Result<SyncSettings>::failure("The sync folder " + folder.string() + " doesn't exist or isn't a folder.");
  }
  // Stored as an absolute path because the program that reads it may run in another directory:
  // `../share` given in /home/me becomes /home/share.
  const fs::path absolute = fs::absolute(folder, error).lexically_normal();
  auto [device, name] = identity(dataDir);
  if (device.empty()) return Result<SyncSettings>::failure("The system's random source couldn't give a device id.");
  const auto key = spaceKey(absolute, passphrase);
  if (!key.ok()) return Result<SyncSettings>::failure(key.error());
  const fs::path keyFile = dataDir / kKeyFileName;
  // The key goes in before the settings: FolderWatch reloads when the settings file changes, and
  // reloadLocked() counts settings without a key as not syncing.
  const Status keyWritten = platform::writeFileAtomic(keyFile, key.value(), platform::FileAccess::OwnerOnly);
  if (!keyWritten.ok()) return Result<SyncSettings>::failure(platform::onFile(keyFile, keyWritten).error());
  SyncSettings settings{absolute.string(), device, name};
  const Status saved = writeJsonFile(dataDir / kSettingsFileName, Json{{"folder", absolute.string()}, {"device", device}, {"name", name}});
  if (!saved.ok()) return Result<SyncSettings>::failure(saved.error());
  return settings;
}

void stopSync(const fs::path& dataDir) {
  // The settings file is rewritten without `folder` instead of removed, as identity() reads the id
  // from it at the next setup.
  const auto [device, name] = identity(dataDir);
  (void)writeJsonFile(dataDir / kSettingsFileName, Json{{"device", device}, {"name", name}});
  platform::removeFile(dataDir / kKeyFileName);
  platform::removeFile(dataDir / kStateFileName);
  // The base stays: it counts only beside this computer's own file in a folder, so that
  // joining the same folder again takes in exactly the edits made meanwhile.
}

SyncFolder::SyncFolder(fs::path dataDir) : dataDir_(std::move(dataDir)) {
  reloadLocked();
  const Json state = readJsonFile(dataDir_ / kStateFileName);
  lastMerged_ = numberIn(state, "lastMerged");
  if (const auto problem = textIn(state, "problem"); !problem.empty()) mergeProblem_ = problem;
  if (state.contains("peers") && state["peers"].is_array()) {
    for (const auto& peer : state["peers"]) peers_.push_back({textIn(peer, "device"), textIn(peer, "name"), numberIn(peer, "lastSeen")});
  }
}

bool SyncFolder::reload() {
  MutexLock lock(mutex_);
  return reloadLocked();
}

std::optional<SyncSettings> SyncFolder::settings() const {
  MutexLock lock(mutex_);
  return settings_;
}

bool SyncFolder::reloadLocked() {
  auto settings = readSyncSettings(dataDir_);
  auto key = settings ? readKey(dataDir_) : Result<Key>::failure("");
  // A missing or odd-sized key drops the settings too, so settings_ and key_ are either both set
  // or both empty, and code that finds settings_ may dereference key_.
  if (!key.ok()) settings.reset();
  // The first test settles the case where one side is empty, so the second dereferences settings_
  // and key_ only when they are set. Setting up the same folder with the same key again counts as
  // no change.
  const bool changed = (settings.has_value() != settings_.has_value()) ||
                       (settings && (settings->folder != settings_->folder || key.value() != *key_));
  if (!changed) return false;
  settings_ = std::move(settings);
  key_ = key.ok() ? std::optional<Key>(key.value()) : std::nullopt;
  // Sizes and times seen in the old folder say nothing of the new one; with the map empty, the
  // next readChanged() takes each computer's file as new.
  seen_.clear();
  unreadable_.clear();
  if (!settings_) {
    peers_.clear();
    lastMerged_.reset();
    mergeProblem_.reset();
  }
  return true;
}

Status SyncFolder::writeOwn(std::string_view text) {
  MutexLock lock(mutex_);
  if (!settings_) return Status::failure("This computer doesn't sync.");
  const auto nonce = platform::secureRandomBytes(kNonceBytes);
  if (!nonce.ok()) return Status::failure(nonce.error());
  const fs::path path = settings_->folder / (settings_->device + std::string(kDeviceFileExtension));
  return platform::onFile(path, platform::writeFileAtomic(path, seal(asBytes(text), *key_, settings_->device, nonce.value())));
}

std::optional<std::string> SyncFolder::readOwn() const {
  MutexLock lock(mutex_);
  if (!settings_) return std::nullopt;
  const auto bytes = platform::readFile(settings_->folder / (settings_->device + std::string(kDeviceFileExtension)));
  return bytes.ok() ? open(bytes.value(), *key_, settings_->device) : std::nullopt;
}

std::vector<PeerFile> SyncFolder::readChanged(bool all) {
  MutexLock lock(mutex_);
  std::vector<PeerFile> files;
  if (!settings_) return files;
  const auto names = platform::listFolder(settings_->folder);
  if (!names.ok()) return files;
  for (const auto& name : names.value()) {
    const fs::path path = settings_->folder / name;
    const std::string device = path.stem().string();
    if (path.extension() != kDeviceFileExtension || device == settings_->device || !isDeviceId(device)) continue;
    std::error_code error;
    // Taken before the content is read. If the file is replaced in between, the older size and
    // time are kept, so the next call sees a difference and reads it again.
    const Seen now{fs::file_size(path, error), fs::last_write_time(path, error)};
    if (error) continue;
    const auto before = seen_.find(device);
    // A file seen with 900 bytes is skipped while its size and time stay the same, and read again
    // once it has 950 bytes or another time. `all` reads it regardless.
    if (!all && before != seen_.end() && before->second.size == now.size && before->second.changed == now.changed) continue;
    seen_[device] = now;
    const auto bytes = platform::readFile(path);
    auto text = bytes.ok() ? open(bytes.value(), *key_, device) : std::nullopt;
    if (text) unreadable_.erase(device);
    else unreadable_[device] = "A file from " + peerName(device) + " in the sync folder couldn't be read; its changes are not applied.";
    files.push_back({device, std::move(text)});
  }
  saveState();
  return files;
}

Status SyncFolder::merged(std::vector<Peer> peers, double nowMs, std::optional<std::string> problem) {
  MutexLock lock(mutex_);
  peers_ = std::move(peers);
  lastMerged_ = nowMs;
  mergeProblem_ = std::move(problem);
  saveState();
  return success();
}

std::string SyncFolder::peerName(const std::string& device) const {
  const auto peer = std::find_if(peers_.begin(), peers_.end(), [&](const Peer& known) { return known.device == device; });
  return peer != peers_.end() && !peer->name.empty() ? peer->name : "another computer (" + device + ")";
}

Json SyncFolder::status() const {
  MutexLock lock(mutex_);
  return statusLocked();
}

Json SyncFolder::statusLocked() const {
  Json status = Json::object();
  status["folder"] = settings_ ? Json(settings_->folder.string()) : Json(nullptr);
  status["device"] = settings_ ? Json(settings_->device) : Json(nullptr);
  status["name"] = settings_ ? Json(settings_->name) : Json(nullptr);
  status["peers"] = Json::array();
  for (const auto& peer : peers_) {
    status["peers"].push_back({{"device", peer.device}, {"name", peer.name},
                               {"lastSeen", peer.lastChange ? Json(*peer.lastChange) : Json(nullptr)}});
  }
  status["lastMerged"] = lastMerged_ ? Json(*lastMerged_) : Json(nullptr);
  // An unreadable file comes before the merge's own problem and hides it while unreadable_ has
  // entries. saveState() stores just this one sentence, so after a restart it comes back as
  // mergeProblem_, which the next merged() replaces.
  const auto problem = !unreadable_.empty() ? std::optional(unreadable_.begin()->second) : mergeProblem_;
  status["problem"] = problem ? Json(*problem) : Json(nullptr);
  return status;
}

void SyncFolder::saveState() const {
  // After a stop there is nothing to save; writing would bring back the file stopSync() removed.
  if (!settings_) return;
  Json state = statusLocked();
  state.erase("folder");
  state.erase("device");
  state.erase("name");
  (void)writeJsonFile(dataDir_ / kStateFileName, state);
}

Status SyncFolder::writeBase(std::string_view text) {
  MutexLock lock(mutex_);
  const fs::path path = dataDir_ / kBaseFileName;
  return platform::onFile(path, platform::writeFileAtomic(path, asBytes(text)));
}

std::optional<std::string> SyncFolder::readBase() const {
  MutexLock lock(mutex_);
  // stopSync() leaves the base on disk, so it has to be hidden here while this computer doesn't
  // sync.
  if (!settings_) return std::nullopt;
  auto text = platform::readTextFile(dataDir_ / kBaseFileName, 0);
  return text.ok() ? std::optional(std::move(text).value()) : std::nullopt;
}

// A temporary SyncFolder reads settings, key and state from disk and writes nothing, so this works
// beside a running program and shows the state that one last saved.
nlohmann::ordered_json readStatus(const fs::path& dataDir) { return SyncFolder(dataDir).status(); }

}  // namespace ombravel::sync
