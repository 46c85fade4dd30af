/*
 * Takes an update from the feed to the program's file in two steps. check downloads the manifest,
 * picks the build for this platform and keeps the release in found_ when its version is newer;
 * install downloads that release's file, puts it through acceptRelease and writes it over the
 * program. Both hold mutex_ from start to end, so a check cannot swap the release during an
 * install. The manifest's version is only a claim until acceptRelease finds the same one in the
 * signed comment.
 */
#include "updates/updates.h"

#include <elf.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "updates/update_signature.h"
#include "platform/files.h"

namespace ombravel {

namespace {

constexpr std::size_t kLargestManifest = 1024 * 1024;
constexpr std::size_t kLargestRelease = 512 * 1024 * 1024;

// "1.10.2" gives {1, 10, 2}. An empty result means unreadable, as for "v1.2", "1.2.", "1.2-beta"
// or a number too large for long.
std::vector<long> versionParts(std::string_view version) {
  std::vector<long> parts;
  for (;;) {
    long part = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), part);
    // from_chars accepts a minus sign, so "1.-2" is caught by the second test.
    if (error != std::errc() || part < 0) return {};
    parts.push_back(part);
    version.remove_prefix(static_cast<std::size_t>(end - version.data()));
    if (version.empty()) return parts;
    if (version.front() != '.') return {};
    version.remove_prefix(1);
  }
}

/** The value of `name:` among the comment's words, which spaces or tabs separate; empty when absent. */
std::string_view commentValue(std::string_view comment, std::string_view name) {
  while (!comment.empty()) {
    const std::size_t end = comment.find_first_of(" \t");
    const std::string_view word = comment.substr(0, end);
    // The size test comes first so that the index after the name is in range. For "version", the
    // word "version:1.2.3" gives "1.2.3", while "versions:1" is passed over. The first match wins.
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == ':') return word.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return {};
}

/** A 64-bit ELF executable (position-independent or not), as the program itself is. */
bool isProgram(ByteView file) {
  Elf64_Ehdr header;
  if (file.size() < sizeof header) return false;
  // Copied out because the file's bytes need not be aligned for the header struct.
  std::memcpy(&header, file.data(), sizeof header);
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

}  // namespace

Result<Release> readManifest(std::string_view text, std::string_view platform) {
  using nlohmann::json;
  // With exceptions off, malformed text gives a discarded value, which the object test below turns
  // away.
  const json manifest = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object()) return Result<Release>::failure("the update server's answer is not a release manifest");
  const auto version = manifest.find("version");
  const auto platforms = manifest.find("platforms");
  if (version == manifest.end() || !version->is_string() || platforms == manifest.end() || !platforms->is_object()) {
    return Result<Release>::failure("the release manifest lacks the version or the platforms");
  }
  const auto build = platforms->find(std::string(platform));
  if (build == platforms->end() || !build->is_object() || !build->contains("url") || !(*build)["url"].is_string() ||
      !build->contains("signature") || !(*build)["signature"].is_string()) {
    return Result<Release>::failure("the release has no download for this computer");
  }
  // The manifest holds the whole signature text in base64, so its line breaks come back here; the
  // base64 lines inside it are decoded later, by verifyRelease.
  const auto signature = fromBase64((*build)["signature"].get<std::string>());
  if (!signature) return Result<Release>::failure("the update's signature is damaged");
  const auto notes = manifest.find("notes");
  return Release{version->get<std::string>(),
                 notes != manifest.end() && notes->is_string() ? notes->get<std::string>() : std::string(),
                 (*build)["url"].get<std::string>(), std::string(signature->begin(), signature->end())};
}

// The parts compare as numbers from the left, so 1.10.0 is newer than 1.9.9. When one version is
// the start of the other, the longer is newer: 1.2.0 counts as newer than 1.2.
bool isNewer(std::string_view candidate, std::string_view running) {
  const auto next = versionParts(candidate);
  const auto current = versionParts(running);
  return !next.empty() && !current.empty() && next > current;
}

std::string releaseFileName(std::string_view version) {
  return "ombravel-" + std::string(version) + "-" + std::string(kUpdatePlatform);
}

// The signature check must come first, because the version and file name tests read the comment it
// returns.
Status acceptRelease(ByteView file, const Release& release, const UpdateSettings& settings) {
  const auto comment = verifyRelease(file, release.signature, settings.publicKey);
  if (!comment.ok()) return Status::failure(comment.error());
  // The comment is signed too: it stops an older release, or another file, being offered under this version.
  if (commentValue(comment.value(), "version") != release.version) {
    return Status::failure("the update's signature does not name version " + release.version);
  }
  if (const std::string name = releaseFileName(release.version); commentValue(comment.value(), "file") != name) {
    return Status::failure("the update's signature does not name the file " + name);
  }
  if (!isNewer(release.version, settings.runningVersion)) {
    return Status::failure("version " + release.version + " is not newer than this copy of Ombravel (" +
                           settings.runningVersion + ")");
  }
  // isProgram would refuse an empty file too; this test only gives it a clearer message.
  if (file.empty()) return Status::failure("the update is an empty file");
  if (!isProgram(file)) return Status::failure("the update is not a Linux program");
  return success();
}

Result<Json> Updater::check() {
  MutexLock lock(mutex_);
  if (!updatesItself()) return Result<Json>::failure("this copy of Ombravel has no update address");
  const auto text = https_->get(settings_.feed, settings_.caFile, {kLargestManifest, 15}, cancelled_);
  if (!text.ok()) return Result<Json>::failure(text.error());
  auto release = readManifest(text.value(), kUpdatePlatform);
  if (!release.ok()) return Result<Json>::failure(release.error());
  if (!isNewer(release.value().version, settings_.runningVersion)) {
    // Only a successful check that finds nothing newer clears the release; a failed one returns
    // earlier and leaves the previous find in place.
    found_.reset();
    return Json(nullptr);
  }
  Json update = Json::object();
  update["version"] = release.value().version;
  update["notes"] = release.value().notes;
  update["installable"] = programWritable();
  // Moved last, since the lines above still read the release.
  found_ = std::move(release).value();
  return update;
}

Status Updater::install() {
  MutexLock lock(mutex_);
  if (!found_) return Status::failure("there is no update to install");
  // Asked again because permissions may have changed since the check, and before the large
  // download rather than after it.
  if (!programWritable()) return Status::failure(std::string(kInstalledBySystem));
  // The lock is held for the whole transfer, which is why cancelled_ is atomic and set without it.
  const auto bytes = https_->get(found_->url, settings_.caFile, {kLargestRelease, 600}, cancelled_);
  if (!bytes.ok()) return Status::failure(bytes.error());
  const ByteView file = asBytes(bytes.value());
  if (Status accepted = acceptRelease(file, *found_, settings_); !accepted.ok()) return accepted;
  // The new file is complete and flushed before it takes the program's place.
  return platform::writeFileAtomic(settings_.program, file, platform::FileAccess::Executable);
}

// The directory counts as well as the file, because replacing a file by renaming another over it
// needs write permission there. A missing path also gives false.
bool Updater::programWritable() const {
  return ::access(settings_.program.c_str(), W_OK) == 0 && ::access(settings_.program.parent_path().c_str(), W_OK) == 0;
}

}  // namespace ombravel
