#pragma once
// The files the interface reads and writes: the data folder's logo and filed invoices, and the
// user's own files chosen in a dialog. Safe from any thread, as the file services they call.

#include <filesystem>

#include "bridge/commands.h"

namespace ombravel {

/** data_dir, read_logo, save_logo, remove_logo, file_invoice, read_file and write_file. */
void registerFileCommands(CommandRouter& router, const std::filesystem::path& dataDir);

}  // namespace ombravel
