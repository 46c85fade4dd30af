/*
 * Runs one sync command and ends: the words are parsed into a SyncCommand or the usage text, the
 * data folder is found, and the action works on the files there. Status is read from disk as JSON
 * and printed as such or as sentences. The passphrase is read just for a setup, after the words
 * and the data folder have passed, so a mistyped command doesn't wait for input.
 */
#include "sync/sync_cli.h"

#include <cstdio>
#include <ctime>
#include <iostream>

#include "platform/data_folder.h"
#include "sync/sync_folder.h"

namespace ombravel::sync {

namespace {

constexpr const char* kUsage =
    "Usage: ombravel sync setup --folder DIR --passphrase-stdin | ombravel sync status [--json] | ombravel sync off\n";

std::string utcTime(double ms) {
  // `ms` counts from the Unix epoch and its fraction of a second is cut: 1500 gives 1970-01-01
  // 00:00:01 UTC.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

std::string timeOrNever(const nlohmann::ordered_json& value) {
  return value.is_number() ? utcTime(value.get<double>()) : "not yet";
}

int refused(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

/** The first line of standard input, without its line end. */
std::string passphraseFromInput() {
  std::string line;
  std::getline(std::cin, line);
  // Input with Windows line ends leaves a carriage return, which would derive another key. Empty
  // or closed input gives an empty passphrase, which setUpSync() refuses.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::variant<SyncCommand, std::string> readSyncCommand(const std::vector<std::string>& words) {
  if (words.empty()) return std::string(kUsage);
  SyncCommand command;
  const std::string& action = words[0];
  bool passphraseFromStdin = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    // The next word is taken whatever it is: in `setup --folder --passphrase-stdin` it becomes the
    // folder, the flag stays unset and the usage is returned. A second --folder after one with a
    // name falls through to the usage too.
    if (action == "setup" && words[i] == "--folder" && i + 1 < words.size() && command.folder.empty()) {
      command.folder = words[++i];
    } else if (action == "setup" && words[i] == "--passphrase-stdin") {
      passphraseFromStdin = true;
    } else if (action == "status" && words[i] == "--json") {
      command.json = true;
    } else {
      return std::string(kUsage);
    }
  }
  if (action == "setup") {
    if (command.folder.empty() || !passphraseFromStdin) return std::string(kUsage);
    command.action = SyncCommand::Action::Setup;
  } else if (action == "status") {
    command.action = SyncCommand::Action::Status;
  } else if (action == "off") {
    command.action = SyncCommand::Action::Off;
  } else {
    return std::string(kUsage);
  }
  return command;
}

std::string describeStatus(const nlohmann::ordered_json& status) {
  // Expects the members that statusLocked() writes, as reading a missing one from a const object
  // is undefined. A folder that is text means that device and name are texts too.
  if (!status["folder"].is_string()) return "This computer doesn't sync.\n";
  std::string text = "Syncing through " + status["folder"].get<std::string>() + " as " + status["name"].get<std::string>() +
                     " (" + status["device"].get<std::string>() + ").\n";
  for (const auto& peer : status["peers"]) {
    text += "Other computer: " + peer["name"].get<std::string>() + " (" + peer["device"].get<std::string>() +
            "), last change " + timeOrNever(peer["lastSeen"]) + ".\n";
  }
  text += "Last merge: " + timeOrNever(status["lastMerged"]) + ".\n";
  if (status["problem"].is_string()) text += "Problem: " + status["problem"].get<std::string>() + "\n";
  return text;
}

int runSyncCommand(const std::vector<std::string>& words) {
  const auto parsed = readSyncCommand(words);
  if (const auto* usage = std::get_if<std::string>(&parsed)) {
    std::fputs(usage->c_str(), stderr);
    return 1;
  }
  const auto& command = std::get<SyncCommand>(parsed);
  const auto dataDir = platform::resolveDataFolder();
  if (!dataDir.ok()) return refused("Couldn't find Ombravel's data folder: " + dataDir.error());
  switch (command.action) {
    case SyncCommand::Action::Setup: {
      const auto set = setUpSync(dataDir.value(), command.folder, passphraseFromInput());
      if (!set.ok()) return refused(set.error());
      std::printf("This computer syncs through %s as %s.\n", set.value().folder.c_str(), set.value().name.c_str());
      return 0;
    }
    case SyncCommand::Action::Status: {
      const auto status = readStatus(dataDir.value());
      // Both temporary strings live until fputs returns, so the pointers stay valid.
      std::fputs(command.json ? (status.dump(2) + "\n").c_str() : describeStatus(status).c_str(), stdout);
      return 0;
    }
    case SyncCommand::Action::Off:
      stopSync(dataDir.value());
      std::puts("This computer no longer syncs; the sync folder stays as it is.");
      return 0;
  }
  return 1;
}

}  // namespace ombravel::sync
