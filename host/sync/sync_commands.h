#pragma once
// The sync folder's commands for the interface:
//   sync_status                        the folder, this computer, the others, the last merge, any problem
//   sync_setup {folder, passphrase}    joins or creates the space (on the worker: deriving the key takes a while)
//   sync_off                           stops syncing; the folder stays as it is
//   sync_write {text}                  seals and writes this computer's file
//   sync_read_own                      this computer's file as it last wrote it, or null
//   sync_read {all}                    [{device, text|null}] of the other computers' changed files
//   sync_merged {peers, problem}       records a merge for the status
//   sync_write_base {text}, sync_read_base   the library as of the last merge, kept locally
// The host tells the main window "sync-folder-changed" when the folder or the settings change.
//
// Threads: registered during start-up; sync_setup runs on the worker, the others on the
// thread that dispatches them.

#include "bridge/commands.h"
#include "bridge/shell.h"
#include "sync/sync_folder.h"

namespace ombravel::sync {

void registerSyncCommands(CommandRouter& router, SyncFolder& folder, Shell& shell, CommandWorker& worker);

/** The computers a merge knew, from its command argument; a malformed list fails the call with the argument's name. */
std::vector<Peer> peersArgument(const Args& args, std::string_view key);

}  // namespace ombravel::sync
