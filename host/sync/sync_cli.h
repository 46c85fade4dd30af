#pragma once
// "ombravel sync …": this computer's sync folder from a terminal. Works whether or not the
// program runs: it changes the settings in the data folder, which a running program watches.
//
//   ombravel sync setup --folder DIR --passphrase-stdin   joins the space in DIR or creates it
//   ombravel sync status [--json]                          the folder, this computer, the others, any problem
//   ombravel sync off                                      stops syncing; the folder stays as it is
//
// The passphrase is the first line of standard input, never an argument, so that it shows
// in no process list. Exit status 0 when done, 1 with a sentence on standard error otherwise.
//
// Threads: runs on the program's only thread before anything else starts.

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombravel::sync {

struct SyncCommand {
  enum class Action { Setup, Status, Off } action = Action::Status;
  std::string folder;
  bool json = false;
};

/** The command from the words after "sync", or the sentence saying how to use it. */
std::variant<SyncCommand, std::string> readSyncCommand(const std::vector<std::string>& words);

/** The status for people, a line each; times in UTC. */
std::string describeStatus(const nlohmann::ordered_json& status);

/** Runs "ombravel sync …" with the words after "sync"; prints and returns the exit status. */
int runSyncCommand(const std::vector<std::string>& words);

}  // namespace ombravel::sync
