#include "lib/updates.h"

#include <curl/curl.h>
#include <elf.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/base64.h"
#include "lib/update_signature.h"
#include "platform/files.h"

namespace ombravel {

namespace {

constexpr std::size_t kLargestManifest = 1024 * 1024;
constexpr std::size_t kLargestRelease = 512 * 1024 * 1024;
constexpr std::string_view kQuitting = "Ombravel is quitting";

// Bounds for one download: the size of the body, and the time for the whole transfer including the
// connection.
struct Limits {
  std::size_t bytes;
  long seconds;
};

/**
 * The body of an https address, within the limits; failures in words (curl's, or the status).
 * Setting `cancelled` ends the transfer: curl asks about it at least once a second, also while
 * a server keeps silent.
 */
Result<std::string> fetch(const std::string& url, const std::string& caFile, Limits limits,
                          const std::atomic<bool>& cancelled) {
  if (cancelled) return Result<std::string>::failure(std::string(kQuitting));
  struct Body {
    std::string text;
    std::size_t limit;
  } body{{}, limits.bytes};
  CURL* curl = curl_easy_init();
  if (!curl) return Result<std::string>::failure("the network library could not start");
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.seconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* target) {
    auto* into = static_cast<Body*>(target);
    if (into->text.size() + size * count > into->limit) return std::size_t{0};  // too large: stop
    into->text.append(data, size * count);
    return size * count;
  });
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                   +[](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                     return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;  // non-zero aborts
                   });
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (result == CURLE_WRITE_ERROR) return Result<std::string>::failure("the download is larger than any release");
  if (result == CURLE_ABORTED_BY_CALLBACK) return Result<std::string>::failure(std::string(kQuitting));
  if (result != CURLE_OK) {
    return Result<std::string>::failure(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)));
  }
  if (status != 200) return Result<std::string>::failure("the update server answered with status " + std::to_string(status));
  return std::move(body.text);
}

// Splits "1.10.2" into 1, 10 and 2. Anything else gives an empty list: an empty text, a trailing
// dot as in "1.2.", a suffix as in "1.2.3-beta", a number too large for long, or a minus sign,
// which from_chars would accept.
std::vector<long> versionParts(std::string_view version) {
  std::vector<long> parts;
  for (;;) {
    long part = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), part);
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
  std::memcpy(&header, file.data(), sizeof header);
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

}  // namespace

Result<Release> readManifest(std::string_view text, std::string_view platform) {
  using nlohmann::json;
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // fails the next check.
  const json manifest = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object()) return Result<Release>::failure("the update server's answer is not a release manifest");
  const auto version = manifest.find("version");
  const auto platforms = manifest.find("platforms");
  if (version == manifest.end() || !version->is_string() || platforms == manifest.end() || !platforms->is_object()) {
    return Result<Release>::failure("the release manifest lacks the version or the platforms");
  }
  const auto build = platforms->find(std::string(platform));
  // The order matters: on a const object, reading a missing key with [] is undefined, so contains
  // has to come first.
  if (build == platforms->end() || !build->is_object() || !build->contains("url") || !(*build)["url"].is_string() ||
      !build->contains("signature") || !(*build)["signature"].is_string()) {
    return Result<Release>::failure("the release has no download for this computer");
  }
  // The manifest carries the signature file's whole text as base64, and it is decoded here once.
  const auto signature = fromBase64((*build)["signature"].get<std::string>());
  if (!signature) return Result<Release>::failure("the update's signature is damaged");
  const auto notes = manifest.find("notes");
  return Release{version->get<std::string>(),
                 notes != manifest.end() && notes->is_string() ? notes->get<std::string>() : std::string(),
                 (*build)["url"].get<std::string>(), std::string(signature->begin(), signature->end())};
}

// Lists compare number by number, so 1.10.0 is newer than 1.9.9. When one is the start of the
// other, the longer wins: 1.2.0 counts as newer than 1.2.
bool isNewer(std::string_view candidate, std::string_view running) {
  const auto next = versionParts(candidate);
  const auto current = versionParts(running);
  return !next.empty() && !current.empty() && next > current;
}

std::string releaseFileName(std::string_view version) {
  return "ombravel-" + std::string(version) + "-" + std::string(kUpdatePlatform);
}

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
  if (file.empty()) return Status::failure("the update is an empty file");
  if (!isProgram(file)) return Status::failure("the update is not a Linux program");
  return success();
}

Result<Json> Updater::check() {
  std::lock_guard lock(mutex_);
  if (!updatesItself()) return Result<Json>::failure("this copy of Ombravel has no update address");
  const auto text = fetch(settings_.feed, settings_.caFile, {kLargestManifest, 15}, cancelled_);
  if (!text.ok()) return Result<Json>::failure(text.error());
  auto release = readManifest(text.value(), kUpdatePlatform);
  if (!release.ok()) return Result<Json>::failure(release.error());
  if (!isNewer(release.value().version, settings_.runningVersion)) {
    found_.reset();
    return Json(nullptr);
  }
  Json update = Json::object();
  update["version"] = release.value().version;
  update["notes"] = release.value().notes;
  update["installable"] = programWritable();
  found_ = std::move(release).value();
  return update;
}

Status Updater::install() {
  std::lock_guard lock(mutex_);
  if (!found_) return Status::failure("there is no update to install");
  if (!programWritable()) return Status::failure(std::string(kInstalledBySystem));
  const auto bytes = fetch(found_->url, settings_.caFile, {kLargestRelease, 600}, cancelled_);
  if (!bytes.ok()) return Status::failure(bytes.error());
  const ByteView file = asBytes(bytes.value());
  if (Status accepted = acceptRelease(file, *found_, settings_); !accepted.ok()) return accepted;
  // The new file is complete and flushed before it takes the program's place.
  return platform::writeFileAtomic(settings_.program, file, platform::FileAccess::Executable);
}

// The folder counts too, because swapping a file by renaming depends on the folder's permissions.
// An empty program path gives false.
bool Updater::programWritable() const {
  return ::access(settings_.program.c_str(), W_OK) == 0 && ::access(settings_.program.parent_path().c_str(), W_OK) == 0;
}

}  // namespace ombravel
