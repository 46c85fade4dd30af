/*
 * Answers a request path from a list of files held in memory. answerResource cuts the path down,
 * looks for an exact match and otherwise falls back to the entry page or a 404. Answers refer to
 * the listed bytes without copying them, so those bytes must outlive the answer.
 */
#include "bridge/resources.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ombravel {

namespace {

constexpr std::string_view kEntryPage = "/index.html";

std::string_view extensionOf(std::string_view path) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole text.
  const auto name = path.substr(path.rfind('/') + 1);
  const auto dot = name.rfind('.');
  // A leading dot does not start an extension: "/.hidden" has none, and neither has "/a.b/c".
  return dot == std::string_view::npos || dot == 0 ? std::string_view{} : name.substr(dot + 1);
}

const ResourceFile* find(std::span<const ResourceFile> files, std::string_view path) {
  const auto match = std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.path == path; });
  return match == files.end() ? nullptr : &*match;
}

}  // namespace

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain; charset=utf-8"},
      {"wasm", "application/wasm"},
  }};
  const auto extension = extensionOf(path);
  for (const auto& [known, type] : kTypes) {
    // The comparison is case-sensitive, so "PNG" falls through to the generic type.
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

ResourceAnswer answerResource(std::span<const ResourceFile> files, std::string_view path) {
  // "/app.js?v=2" becomes "/app.js"; without either character npos keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") path = kEntryPage;
  if (const auto* file = find(files, path)) return {200, contentTypeFor(path), file->bytes};
  // If the list has no entry page, this case ends in the 404 as well.
  if (extensionOf(path).empty()) {
    if (const auto* entry = find(files, kEntryPage)) return {200, contentTypeFor(kEntryPage), entry->bytes};
  }
  return {404, "text/plain; charset=utf-8", {}};
}

}  // namespace ombravel
