#pragma once
// The data folder's other files (logo, filed invoices) and the files the user picked.
// Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace ombravel {

inline constexpr std::string_view kUnreadableKind =
    "Ombravel opens images, CSV files, backups and its own invoice PDFs only.";

/** The file stem under which an invoice number is filed. */
std::string sanitizeInvoiceName(std::string_view name);

/** Whether read_file may open a file of this name (by extension only). */
bool isReadableExtension(const std::filesystem::path& path);

std::optional<Bytes> readLogo(const std::filesystem::path& dataDir);
Status saveLogo(const std::filesystem::path& dataDir, ByteView bytes);
void removeLogo(const std::filesystem::path& dataDir);

/** Files the PDF under "Invoices"; returns its full path as text. */
Result<std::string> fileInvoice(const std::filesystem::path& dataDir, std::string_view name, ByteView bytes,
                                bool overwrite);

Result<Bytes> readUserFile(const std::filesystem::path& path);
Status writeUserFile(const std::filesystem::path& path, ByteView bytes);

/** A path as Unicode text; bytes that are not UTF-8 become U+FFFD. */
std::string pathText(const std::filesystem::path& path);

}  // namespace ombravel
