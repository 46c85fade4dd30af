#pragma once
// The interface bundle carried inside the program, answered by absolute path.

#include <cstdint>
#include <span>
#include <string_view>

namespace ombravel {

/**
 * What the pages may load and run: only the bundle's own scripts, styles and fonts, never
 * inline script or style, nor anything from elsewhere. The logo is shown from a blob:
 * address; the PDF renderer may start its worker from one and load fonts as data: addresses.
 */
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self'; worker-src 'self' blob:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

struct ResourceFile {
  std::string_view path;  // absolute, e.g. "/index.html"
  std::span<const std::uint8_t> bytes;
};

struct ResourceAnswer {
  int status;  // 200 or 404
  std::string_view contentType;
  std::span<const std::uint8_t> bytes;
};

/** The files embedded at build time. */
std::span<const ResourceFile> embeddedResources();

/** MIME type by file extension. */
std::string_view contentTypeFor(std::string_view path);

/**
 * The file at the path (query and fragment ignored). A path without a file extension
 * that is not a file gets the entry page, so every page of the app starts the same
 * bundle; a missing file with an extension is a 404, so a broken script fails loudly.
 */
ResourceAnswer answerResource(std::span<const ResourceFile> files, std::string_view path);

}  // namespace ombravel
