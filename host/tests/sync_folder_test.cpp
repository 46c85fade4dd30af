/*
 * Lets two computers, each played by a data folder of its own, exchange sealed files through one
 * shared folder. setUpSync comes first: without usable settings a SyncFolder refuses to write.
 * After that each side writes one file named after its device id, reads the others' with
 * readChanged and records the outcome with merged, which the status then shows. The later tests
 * cover the command line's words and the same operations sent as commands through a CommandRouter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/shell.h"
#include "sync/sync_cli.h"
#include "sync/sync_commands.h"
#include "sync/sync_folder.h"
#include "temp_folder.h"

namespace ombravel::sync {
namespace {

using tests::readText;
using tests::writeText;

constexpr std::string_view kPassphrase = "plum orchard at dusk";
// One computer writes this note, and a word of it is then searched for in the shared folder's
// files, where it must not appear.
constexpr std::string_view kNote = "Quarterly review with Hélène Marchetti";

/** Every file in the folder and its content, to show what an operation wrote or left. */
std::map<std::string, std::string> contents(const fs::path& folder) {
  // A map orders the files by name, so two snapshots can be compared whatever order the directory
  // is read in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = readText(entry.path());
  return files;
}

std::vector<std::string> devicesOf(const std::vector<PeerFile>& files) {
  std::vector<std::string> devices;
  for (const auto& file : files) devices.push_back(file.device);
  return devices;
}

class SyncFolderTest : public tests::TempFolderTest {
 protected:
  // The base class goes first, since the paths are built from its root. The folders are created
  // empty; each test decides which computers are set up.
  void SetUp() override {
    TempFolderTest::SetUp();
    folder = root / "Sync";
    laptopData = root / "laptop";
    desktopData = root / "desktop";
    for (const auto& path : {folder, laptopData, desktopData}) fs::create_directories(path);
  }

  fs::path folder;
  fs::path laptopData;
  fs::path desktopData;
};

TEST_F(SyncFolderTest, TwoComputersReadEachOthersFilesAndOnlyChangedOnesAgain) {
  const auto laptop = setUpSync(laptopData, folder, kPassphrase);
  ASSERT_TRUE(laptop.ok()) << laptop.error();
  const auto desktop = setUpSync(desktopData, folder, kPassphrase);
  ASSERT_TRUE(desktop.ok()) << desktop.error();
  // Sharing the folder and the passphrase must not lead to a shared id, because the id names each
  // computer's file.
  EXPECT_NE(laptop.value().device, desktop.value().device);

  SyncFolder laptopFolder(laptopData);
  SyncFolder desktopFolder(desktopData);
  ASSERT_TRUE(laptopFolder.writeOwn(std::string("{\"note\":\"") + std::string(kNote) + "\"}").ok());
  ASSERT_TRUE(desktopFolder.writeOwn("{}").ok());

  const auto first = desktopFolder.readChanged(false);
  // Only the laptop's file is returned; the desktop's own lies in the same folder but is left out.
  ASSERT_EQ(devicesOf(first), std::vector{laptop.value().device});
  EXPECT_EQ(first[0].text, std::string("{\"note\":\"") + std::string(kNote) + "\"}");
  // Nothing has changed since the last read, so there is nothing to return. Passing true asks for
  // every other computer's file again, changed or not.
  EXPECT_TRUE(desktopFolder.readChanged(false).empty());
  EXPECT_EQ(devicesOf(desktopFolder.readChanged(true)), std::vector{laptop.value().device});

  ASSERT_TRUE(laptopFolder.writeOwn("{\"note\":\"later, and longer\"}").ok());
  const auto second = desktopFolder.readChanged(false);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].text, "{\"note\":\"later, and longer\"}");
  EXPECT_EQ(laptopFolder.readOwn(), "{\"note\":\"later, and longer\"}");
  EXPECT_TRUE(desktopFolder.status()["problem"].is_null());

  // Nothing in the folder is in clear, and the key stays in the data folder, for its owner only.
  for (const auto& [name, text] : contents(folder)) EXPECT_EQ(text.find("Hélène"), std::string::npos) << name;
  // The word struct is required here because stat is also the name of the function called below.
  struct stat key{};
  ASSERT_EQ(::stat((laptopData / "sync.key").c_str(), &key), 0);
  // The mask drops the file type bits from the mode. 0600 lets the owner read and write and gives
  // nobody else access.
  EXPECT_EQ(key.st_mode & 0777, 0600u);
}

TEST_F(SyncFolderTest, AWrongPassphraseIsRefusedAndWritesNothing) {
  ASSERT_TRUE(setUpSync(laptopData, folder, kPassphrase).ok());
  SyncFolder laptopFolder(laptopData);
  ASSERT_TRUE(laptopFolder.writeOwn("{}").ok());
  // Taken after the laptop has set up and written, so the comparison below shows that the refused
  // setup neither added nor altered a file.
  const auto before = contents(folder);

  const auto refused = setUpSync(desktopData, folder, "plum orchard at dawn");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "This passphrase doesn't open the library in the sync folder. Enter the passphrase it was set up with.");
  EXPECT_EQ(contents(folder), before);
  // The refusal must come before a key or settings are stored, or the desktop would seem to be set
  // up.
  EXPECT_TRUE(fs::is_empty(desktopData));
  EXPECT_TRUE(readStatus(desktopData)["folder"].is_null());

  // An empty passphrase is refused although the folder is fine, and a missing folder is refused
  // although a passphrase is given.
  for (const auto& [directory, passphrase, sentence] : std::vector<std::tuple<fs::path, std::string, std::string>>{
           {folder, "", "Enter a sync passphrase."},
           {root / "missing", "x", "The sync folder " + (root / "missing").string() + " doesn't exist or isn't a folder."},
       }) {
    const auto result = setUpSync(desktopData, directory, passphrase);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), sentence);
  }
}

TEST_F(SyncFolderTest, ADamagedOrForeignFileIsSkippedAndReportedOnceWithTheComputersName) {
  const auto laptop = setUpSync(laptopData, folder, kPassphrase);
  ASSERT_TRUE(setUpSync(desktopData, folder, kPassphrase).ok());
  SyncFolder laptopFolder(laptopData);
  SyncFolder desktopFolder(desktopData);
  ASSERT_TRUE(laptopFolder.writeOwn("{\"note\":\"kept\"}").ok());
  ASSERT_EQ(desktopFolder.readChanged(false).size(), 1u);
  // Tells the desktop that this device id is called Laptop. The problem sentence checked below
  // uses that name.
  ASSERT_TRUE(desktopFolder.merged({{laptop.value().device, "Laptop", 1000.0}}, 2000.0, std::nullopt).ok());

  const fs::path laptopFile = folder / (laptop.value().device + ".sync");
  std::string damaged = readText(laptopFile);
  // Flips one bit in the middle of the file and keeps its length, so the damage can only be
  // noticed from the content.
  damaged[damaged.size() / 2] ^= 0x20;
  writeText(laptopFile, damaged);
  const auto read = desktopFolder.readChanged(false);
  ASSERT_EQ(read.size(), 1u);
  // The damaged file is still returned, with its device but without a text, so that the caller can
  // tell it from a computer that has sent nothing new.
  EXPECT_EQ(read[0].text, std::nullopt);
  const std::string sentence = "A file from Laptop in the sync folder couldn't be read; its changes are not applied.";
  EXPECT_EQ(desktopFolder.status()["problem"], sentence);
  // The unreadable file counts as seen: it isn't returned again while it stays as it is, though
  // the problem remains in the status.
  EXPECT_TRUE(desktopFolder.readChanged(false).empty());
  // Read through the data folder and not the SyncFolder object, so the problem must have been
  // stored there.
  EXPECT_EQ(readStatus(desktopData)["problem"], sentence);

  // A file copied under another computer's name is not that computer's.
  writeText(folder / "00000000000000000000000000000000.sync", readText(folder / (desktopFolder.settings()->device + ".sync")));
  // Replaces the damaged file. The text equals the one read at the start, yet it has to be
  // returned again, because the last thing read from this computer was the damage.
  ASSERT_TRUE(laptopFolder.writeOwn("{\"note\":\"kept\"}").ok());
  // Collected by device, so the check doesn't depend on the order in which the files are read.
  std::map<std::string, std::optional<std::string>> texts;
  for (const auto& file : desktopFolder.readChanged(false)) texts[file.device] = file.text;
  EXPECT_EQ(texts, (std::map<std::string, std::optional<std::string>>{{"00000000000000000000000000000000", std::nullopt},
                                                                     {laptop.value().device, "{\"note\":\"kept\"}"}}));
}

TEST_F(SyncFolderTest, OnlyNamesThatAreADeviceIdAreAComputersFile) {
  ASSERT_TRUE(setUpSync(laptopData, folder, kPassphrase).ok());
  SyncFolder laptopFolder(laptopData);
  ASSERT_TRUE(laptopFolder.writeOwn("{}").ok());
  // A file that a computer with the passphrase can really open. The copies below therefore have to
  // be left out because of their names, not because of what they contain.
  const std::string sealed = readText(folder / (laptopFolder.settings()->device + ".sync"));
  for (const char* name : {"..sync", "...sync", "Laptop.sync", "0A1B.sync", ".sync", "0a1b.sync.tmp", "0a1b.tmp"}) {
    writeText(folder / name, sealed);
  }
  ASSERT_TRUE(setUpSync(desktopData, folder, kPassphrase).ok());
  SyncFolder desktopFolder(desktopData);
  // Reads with true so that no file is missing merely because it was seen before.
  EXPECT_EQ(devicesOf(desktopFolder.readChanged(true)), std::vector{laptopFolder.settings()->device});

  // A device id in the settings that could lead out of the folder is none: this computer doesn't sync.
  auto settings = nlohmann::json::parse(readText(desktopData / "sync.json"));
  // The id becomes part of a file name. Joined to the folder, "../escaped" would lead to
  // escaped.sync in root, and an absolute path would replace the folder altogether.
  for (const char* device : {"../escaped", "/tmp/escaped", "..", ""}) {
    SCOPED_TRACE(device);
    settings["device"] = device;
    writeText(desktopData / "sync.json", settings.dump());
    // The object keeps its settings in memory, so the edited sync.json takes effect only after a
    // reload.
    desktopFolder.reload();
    EXPECT_FALSE(desktopFolder.settings());
    EXPECT_FALSE(desktopFolder.writeOwn("{}").ok());
  }
  EXPECT_FALSE(fs::exists(root / "escaped.sync"));
  EXPECT_FALSE(fs::exists("/tmp/escaped.sync"));
}

TEST_F(SyncFolderTest, StoppingLeavesTheFolderAsItIsAndASecondSetupKeepsTheDevice) {
  const auto first = setUpSync(laptopData, folder, kPassphrase);
  ASSERT_TRUE(first.ok());
  SyncFolder laptopFolder(laptopData);
  ASSERT_TRUE(laptopFolder.writeOwn("{}").ok());
  const auto before = contents(folder);

  stopSync(laptopData);
  // stopSync works on the data folder alone. The SyncFolder that already exists learns of it here,
  // and true says that something changed.
  EXPECT_TRUE(laptopFolder.reload());
  EXPECT_FALSE(laptopFolder.settings());
  EXPECT_FALSE(laptopFolder.writeOwn("{}").ok());
  // The file this computer wrote stays in the shared folder, so the others can go on reading it.
  EXPECT_EQ(contents(folder), before);
  EXPECT_FALSE(fs::exists(laptopData / "sync.key"));
  EXPECT_TRUE(readStatus(laptopData)["folder"].is_null());

  const auto again = setUpSync(laptopData, folder, kPassphrase);
  ASSERT_TRUE(again.ok());
  // The id has to survive stopping. With a new one, the other computers would see a further
  // computer beside the file left under the old id.
  EXPECT_EQ(again.value().device, first.value().device);
  EXPECT_TRUE(laptopFolder.reload());
  // The status gives the folder as an absolute path with parts such as ".." resolved.
  EXPECT_EQ(laptopFolder.status()["folder"], fs::absolute(folder).lexically_normal().string());
}

TEST_F(SyncFolderTest, TheStatusNamesTheOtherComputersAndTheLastMerge) {
  ASSERT_TRUE(setUpSync(laptopData, folder, kPassphrase).ok());
  {
    // The object is gone by the end of this block, so the status read afterwards can only come
    // from what merged stored in the data folder.
    SyncFolder laptopFolder(laptopData);
    // Times are milliseconds since 1970 in UTC: 1767225600000 is the start of 2026, and the merge
    // time is 3,600,000 more, which is one hour later. Studio has no time, which becomes null in
    // the status and "not yet" in the description.
    ASSERT_TRUE(laptopFolder.merged({{"ab12", "Desktop", 1767225600000.0}, {"cd34", "Studio", std::nullopt}}, 1767229200000.0,
                                    "Invoices 2027-001 and 2027-001 have the same number.").ok());
  }
  const auto status = readStatus(laptopData);
  // Compared as text, so the order of the keys counts as well: device, name, lastSeen is not
  // alphabetical and has to be kept as written.
  EXPECT_EQ(status["peers"].dump(), R"([{"device":"ab12","name":"Desktop","lastSeen":1767225600000.0},)"
                                    R"({"device":"cd34","name":"Studio","lastSeen":null}])");
  EXPECT_EQ(status["lastMerged"], 1767229200000.0);
  EXPECT_EQ(status["problem"], "Invoices 2027-001 and 2027-001 have the same number.");
  const std::string text = describeStatus(status);
  EXPECT_NE(text.find("Other computer: Desktop (ab12), last change 2026-01-01 00:00:00 UTC.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Other computer: Studio (cd34), last change not yet.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Last merge: 2026-01-01 01:00:00 UTC.\n"), std::string::npos) << text;
  // The desktop was never set up in this test, and its empty data folder gives a sentence instead
  // of an error.
  EXPECT_EQ(describeStatus(readStatus(desktopData)), "This computer doesn't sync.\n");
}

TEST(SyncCommandLine, WordsMakeACommandOrTheUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string read;  // action, folder and json flag, or "usage"
  };
  const auto describe = [](const std::variant<SyncCommand, std::string>& parsed) -> std::string {
    if (std::holds_alternative<std::string>(parsed)) return "usage";
    const auto& command = std::get<SyncCommand>(parsed);
    // Indexed by the number of the action, so the words must stand in the same order as the
    // enumerators.
    const char* actions[] = {"setup", "status", "off"};
    // The folder is empty for status and off, which leaves the space after the action: "status "
    // alone, and "status  json" with two spaces.
    return std::string(actions[static_cast<int>(command.action)]) + " " + command.folder + (command.json ? " json" : "");
  };
  // Setup needs a folder and --passphrase-stdin, in either order; a passphrase given as a word is
  // refused. The option --json is accepted after status but not after off.
  for (const auto& [words, read] : std::vector<Case>{
           {{"setup", "--folder", "/s", "--passphrase-stdin"}, "setup /s"},
           {{"setup", "--passphrase-stdin", "--folder", "/s"}, "setup /s"},
           {{"setup", "--folder", "/s"}, "usage"},
           {{"setup", "--passphrase-stdin"}, "usage"},
           {{"setup", "--folder"}, "usage"},
           {{"setup", "--folder", "/s", "--passphrase", "secret"}, "usage"},
           {{"status"}, "status "},
           {{"status", "--json"}, "status  json"},
           {{"status", "--folder", "/s"}, "usage"},
           {{"off"}, "off "},
           {{"off", "--json"}, "usage"},
           {{}, "usage"},
           {{"on"}, "usage"},
       }) {
    EXPECT_EQ(describe(readSyncCommand(words)), read) << testing::PrintToString(words);
  }
}

/** Records the events the commands send; the worker sends from its own thread. */
class NoWindows final : public Shell {
 public:
  void emit(std::string_view event, const Json&, std::string_view window) override {
    std::lock_guard lock(mutex);
    events.push_back(std::string(event) + " to " + std::string(window));
  }
  // Returns a copy made under the lock, so the caller can compare it while the worker may still be
  // adding events.
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex);
    return events;
  }
  std::mutex mutex;
  std::vector<std::string> events;
  // Answers at once that nothing received the event, so that a caller waiting for the callback
  // isn't kept waiting.
  void deliver(std::string_view, const Json&, std::string_view, std::function<void(bool)> received) override { received(false); }
  void showMainWindow() override {}
  void hideWindow(std::string_view) override {}
  void startPanel() override {}
};

// Turns the router's callback into a plain return value by waiting for it. The callback refers to
// the promise on this stack frame, so the function must not return before the answer is in; a
// request that is never answered would block the test.
Result<Json> answerOf(const CommandRouter& router, const std::string& request) {
  std::promise<Result<Json>> answered;
  router.dispatch("main", request, [&answered](Result<Json> result) { answered.set_value(std::move(result)); });
  return answered.get_future().get();
}

TEST_F(SyncFolderTest, SettingUpFromTheInterfaceStartsSyncingAndTellsTheMainWindow) {
  SyncFolder syncFolder(laptopData);
  NoWindows windows;
  // Declared after syncFolder and windows, and so destroyed before them: the commands it runs use
  // both.
  CommandWorker worker;
  CommandRouter router;
  registerSyncCommands(router, syncFolder, windows, worker);
  const Json setup = {{"command", "sync_setup"}, {"args", {{"folder", folder.string()}, {"passphrase", kPassphrase}}}};
  const auto set = answerOf(router, setup.dump());
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_EQ(set.value()["folder"], folder.string());
  // The id in the answer to the setup has to be the one the status reports afterwards.
  EXPECT_EQ(answerOf(router, R"({"command":"sync_status"})").value()["device"], set.value()["device"]);
  ASSERT_TRUE(answerOf(router, R"({"command":"sync_write","args":{"text":"{}"}})").ok());
  EXPECT_EQ(answerOf(router, R"({"command":"sync_read_own"})").value(), "{}");

  ASSERT_TRUE(answerOf(router, R"({"command":"sync_off"})").ok());
  EXPECT_TRUE(answerOf(router, R"({"command":"sync_status"})").value()["folder"].is_null());
  // One event for setting up and one for switching off; writing, reading and asking for the status
  // send none. Both must have been recorded by the time the last status was answered.
  EXPECT_EQ(windows.sent(), (std::vector<std::string>{"sync-folder-changed to main", "sync-folder-changed to main"}));
}

TEST_F(SyncFolderTest, CommandsRefuseArgumentsOfTheWrongKind) {
  SyncFolder syncFolder(laptopData);
  NoWindows windows;
  CommandWorker worker;
  CommandRouter router;
  registerSyncCommands(router, syncFolder, windows, worker);
  // In each row but the last a single argument is missing or of the wrong kind, and the message
  // names it. The last row is well formed and is refused because no setup has taken place.
  for (const auto& [request, failure] : std::vector<std::pair<std::string, std::string>>{
           {R"({"command":"sync_setup","args":{"folder":"/s"}})", "missing argument `passphrase` for command `sync_setup`"},
           {R"({"command":"sync_setup","args":{"folder":7,"passphrase":"p"}})",
            "invalid argument `folder` for command `sync_setup`: expected a string"},
           {R"({"command":"sync_read","args":{"all":"yes"}})", "invalid argument `all` for command `sync_read`: expected a boolean"},
           {R"({"command":"sync_write","args":{}})", "missing argument `text` for command `sync_write`"},
           {R"({"command":"sync_merged","args":{"peers":[{"device":"a"}],"problem":null}})",
            "invalid argument `peers` for command `sync_merged`: expected a list of computers with texts device and name and a number or null lastChange"},
           {R"({"command":"sync_merged","args":{"peers":[],"problem":3}})",
            "invalid argument `problem` for command `sync_merged`: expected a string or null"},
           {R"({"command":"sync_write","args":{"text":"{}"}})", "This computer doesn't sync."},
       }) {
    const auto result = answerOf(router, request);
    ASSERT_FALSE(result.ok()) << request;
    EXPECT_EQ(result.error(), failure);
  }
  // The refused commands, setups included, must leave no settings or key behind.
  EXPECT_TRUE(fs::is_empty(laptopData));
}

}  // namespace
}  // namespace ombravel::sync
