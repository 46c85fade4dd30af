/*
 * Implements the reading and writing behind the file commands: the logo and invoices at fixed
 * places in the data folder, and files at paths the caller supplies. Invoice names are cleaned
 * before they become part of a path, and user files are read only if their extension is on a short
 * list.
 */
#include "files/file_services.h"

#include <algorithm>
#include <array>

#include "store/json_check.h"
#include "base/utf8.h"
#include "platform/files.h"

namespace ombravel {

namespace {

namespace fs = std::filesystem;

// Counted in code points, not bytes, and before ".pdf" is added.
constexpr std::size_t kLongestInvoiceName = 120;
constexpr std::string_view kForbiddenInName = "/\\:*?\"<>|";
constexpr std::array<std::string_view, 7> kReadableExtensions = {"csv", "txt", "pdf", "png", "jpg", "json", "jpeg"};

fs::path logoPath(const fs::path& dataDir) { return dataDir / "logo.png"; }

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// "INV/24:7. " becomes "INV-24-7": the slash and colon turn into hyphens, then the trailing space
// and dot are dropped. Trimming follows the length cut, so a dot or space left at the cut goes
// too.
std::string sanitizeInvoiceName(std::string_view name) {
  std::string stem;
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < kLongestInvoiceName && pos < name.size(); ++taken) {
    const char32_t code = utf8::next(name, pos);
    // The range test guards the cast: U+012F cut down to one byte would be 0x2F, a slash.
    const bool forbidden = code < 0x80 && kForbiddenInName.find(static_cast<char>(code)) != std::string_view::npos;
    utf8::append(stem, forbidden ? U'-' : code);
  }
  // Some file systems cannot keep trailing dots and spaces; dropping them everywhere gives
  // one invoice number the same file name on every system.
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  return stem;
}

bool isReadableExtension(const fs::path& path) {
  const std::string name = path.filename().native();
  const std::size_t dot = name.rfind('.');
  // Names such as "notes" and ".csv" have no extension and are refused.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!isValidUtf8(extension)) return false;
  // Lowercasing makes "scan.PDF" match "pdf".
  return std::ranges::find(kReadableExtensions, asciiLower(extension)) != kReadableExtensions.end();
}

std::optional<Bytes> readLogo(const fs::path& dataDir) {
  auto bytes = platform::readFile(logoPath(dataDir));
  // Any read error counts as no logo, not just a missing file.
  if (!bytes.ok()) return std::nullopt;
  return std::move(bytes).value();
}

Status saveLogo(const fs::path& dataDir, ByteView bytes) {
  return platform::onFile(logoPath(dataDir), platform::writeFileAtomic(logoPath(dataDir), bytes));
}

void removeLogo(const fs::path& dataDir) { platform::removeFile(logoPath(dataDir)); }

// Without overwrite, an existing file is left alone and its path is returned as a success.
Result<std::string> fileInvoice(const fs::path& dataDir, std::string_view name, ByteView bytes, bool overwrite) {
  const fs::path path = dataDir / "Invoices" / (sanitizeInvoiceName(name) + ".pdf");
  // An issued invoice keeps the PDF filed at issue, byte for byte.
  if (!overwrite && platform::canStat(path)) return pathText(path);
  Status written = platform::onFile(path, platform::writeFileAtomic(path, bytes));
  if (!written.ok()) return Result<std::string>::failure(written.error());
  return pathText(path);
}

Result<Bytes> readUserFile(const fs::path& path) {
  // The extension is checked first, so a refused file is never opened.
  if (!isReadableExtension(path)) return Result<Bytes>::failure(std::string(kUnreadableKind));
  return platform::readFile(path);
}

Status writeUserFile(const fs::path& path, ByteView bytes) { return platform::onFile(path, platform::replaceUserFile(path, bytes)); }

// Linux file names may hold bytes that are not UTF-8, which JSON text cannot carry.
std::string pathText(const fs::path& path) { return utf8::repaired(path.native()); }

}  // namespace ombravel
