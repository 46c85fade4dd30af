#pragma once
// File operations the host needs, in the operating system's terms. Failures carry the
// system's own description of the error (for example "No such file or directory").
// Every call is safe from any thread; two threads writing the same file must agree on
// their order themselves.

#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace ombravel::platform {

namespace fs = std::filesystem;

/** Reads a whole file. */
Result<Bytes> readFile(const fs::path& path);
/** Reads a whole file as text, with `spare` bytes of capacity reserved after it (a parser's padding). */
Result<std::string> readTextFile(const fs::path& path, std::size_t spare);


/** Who may use a file the program writes: as the system's defaults allow, its owner only (secrets), or a program anyone may run. */
enum class FileAccess { Default, OwnerOnly, Executable };

/**
 * Replaces the file so that readers see either the old or the new content, even after a
 * crash: write a sibling with the extension "tmp", flush it to the device, rename it over
 * the target (five attempts 100 ms apart), then flush the folder so the rename is durable.
 * A link in the temporary file's place is removed, not written through.
 */
Status writeFileAtomic(const fs::path& path, ByteView bytes, FileAccess access = FileAccess::Default);

/**
 * Replaces a file the user chose in the same way, through a new hidden sibling
 * ".<name>.<random>.ombravel.tmp", so that none of the user's own files is touched; the
 * folder must exist. A symbolic link is followed: the file it leads to is replaced (or
 * created), beside itself. An existing file keeps its permissions.
 */
Status replaceUserFile(const fs::path& path, ByteView bytes);

/** Whether the file's metadata can be read. */
bool canStat(const fs::path& path);

/** Creates the folder and any missing parents. */
Status createDirectories(const fs::path& path);

/** Names of the entries of a folder (not "." or ".."). */
Result<std::vector<std::string>> listFolder(const fs::path& path);

/** The failure with the file it happened to in front, so the user knows which one; success as it is. */
Status onFile(const fs::path& path, const Status& status);

/** Deletes a file; failures are ignored by every caller, so none is reported. */
void removeFile(const fs::path& path);

}  // namespace ombravel::platform
