/*
 * Exercises file reading, listing, removal and two ways of replacing a file against a real
 * temporary folder. The atomic write goes through a sibling ending in .tmp and a rename; the
 * replacement of user files also keeps permissions, follows links and leaves neighbours alone.
 * Failures are provoked with real obstacles, such as folders in the way, a size limit or link
 * loops, and the tests then compare the error text and check what is left on disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>
#include <thread>

#include "temp_folder.h"

namespace ombravel::platform {
namespace {

using tests::FileSizeLimit;
using tests::readText;
using tests::writeText;

class Files : public tests::TempFolderTest {};

TEST_F(Files, AtomicWriteCreatesMissingFoldersAndReplacesTheFile) {
  const fs::path target = root / "a" / "b" / "store.json";
  ASSERT_TRUE(writeFileAtomic(target, asBytes("first")).ok());
  ASSERT_TRUE(writeFileAtomic(target, asBytes("second")).ok());
  EXPECT_EQ(readText(target), "second");
  // The temporary sibling became the target through the rename, so nothing may remain under its
  // name.
  EXPECT_FALSE(fs::exists(root / "a" / "b" / "store.tmp"));
}

// An empty view is valid content, not a request to skip the write.
TEST_F(Files, AtomicWriteOfNoBytesLeavesAnEmptyFile) {
  ASSERT_TRUE(writeFileAtomic(root / "logo.png", {}).ok());
  EXPECT_TRUE(fs::exists(root / "logo.png"));
  EXPECT_EQ(fs::file_size(root / "logo.png"), 0u);
}

// The temporary sibling is observable when something already occupies its name.
TEST_F(Files, AtomicWriteUsesTheSiblingWithTheExtensionTmp) {
  // Just the last extension is replaced, so "a.b.pdf" gives "a.b.tmp", and a name without one has
  // .tmp appended.
  const struct {
    const char* target;
    const char* temporary;
  } cases[] = {
      {"store.json", "store.tmp"}, {"logo.png", "logo.tmp"}, {"archive", "archive.tmp"}, {"a.b.pdf", "a.b.tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Writing a file below the temporary name makes that name a folder, which cannot be opened for
    // writing. The resulting error reveals which name was tried.
    writeText(root / c.temporary / "occupied", "x");
    const Status written = writeFileAtomic(root / c.target, asBytes("new"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Is a directory");
    EXPECT_FALSE(fs::exists(root / c.target));
  }
}

TEST_F(Files, AtomicWriteNeverWritesThroughALinkPlantedAsItsTemporaryFile) {
  // Another computer's file-sync engine can put anything into a shared folder, links too.
  writeText(root / "victim", "someone else's file");
  // The link sits exactly where "0a1b.sync" puts its temporary file. Opening it as it stands would
  // overwrite the victim.
  fs::create_symlink(root / "victim", root / "0a1b.tmp");
  ASSERT_TRUE(writeFileAtomic(root / "0a1b.sync", asBytes("sealed"), FileAccess::OwnerOnly).ok());
  EXPECT_EQ(readText(root / "victim"), "someone else's file");
  EXPECT_EQ(readText(root / "0a1b.sync"), "sealed");
  // Renaming the planted link into place would leave the target as a link, even with the right
  // bytes behind it.
  EXPECT_FALSE(fs::is_symlink(root / "0a1b.sync"));
}

TEST_F(Files, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const fs::path target = root / "store.json";
  writeText(target, "old");
  const std::string large(64 * 1024, 'x');
  Status written = success();
  {
    // 64 KiB against a limit of 4096 bytes makes the write itself fail, before any rename. The
    // block lifts the limit again before the checks.
    FileSizeLimit limit(4096);
    written = writeFileAtomic(target, asBytes(large));
  }
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "it would be larger than this system allows files to be (File too large)");
  EXPECT_EQ(readText(target), "old");
  EXPECT_FALSE(fs::exists(root / "store.tmp"));
}

TEST_F(Files, FolderThatCannotBeCreatedSaysWhy) {
  writeText(root / "plain", "a file where a folder should be");
  // The obstacle is a parent two levels up, and the message names that parent instead of the
  // target.
  const Status written = writeFileAtomic(root / "plain" / "inner" / "store.json", asBytes("{}"));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), (root / "plain").string() + " is a file, not a folder; move it away");
}

TEST_F(Files, RenameThatKeepsFailingGivesUpAndRemovesTheTemporaryFile) {
  // A folder with something inside cannot be replaced by renaming a file onto it, so this failure
  // lasts through the retries.
  writeText(root / "store.json" / "inside", "kept");
  const Status written = writeFileAtomic(root / "store.json", asBytes("{}"));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_EQ(readText(root / "store.json" / "inside"), "kept");
  EXPECT_FALSE(fs::exists(root / "store.tmp"));
}

// A target that is briefly in the way (here a folder that goes away after a quarter of a
// second) is still replaced, because the rename is retried.
TEST_F(Files, RenameIsRetriedWhileTheTargetIsBrieflyInTheWay) {
  const fs::path target = root / "store.json";
  writeText(target / "inside", "in the way");
  // The thread uses target by reference, so it has to be joined before target goes out of scope.
  std::thread clearer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    fs::remove_all(target);
  });
  const Status written = writeFileAtomic(target, asBytes("{\"ok\":true}"));
  // Joined before the assertion: a failing ASSERT returns from the test, and destroying a joinable
  // thread would terminate the program.
  clearer.join();
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(readText(target), "{\"ok\":true}");
  EXPECT_FALSE(fs::exists(root / "store.tmp"));
}

TEST_F(Files, UserFilesAreReplacedWithoutTouchingTheirNeighbours) {
  const fs::path target = root / "export.csv";
  // Longer than the new content, so leftover bytes would show if the file were overwritten in
  // place without being cut.
  writeText(target, "a much longer earlier content");
  // This is the name an atomic write would use for export.csv. In a folder the user chose it may
  // be their own file, so the replacement uses a longer hidden name.
  writeText(root / "export.tmp", "the user's own file");
  ASSERT_TRUE(replaceUserFile(target, asBytes("short")).ok());
  EXPECT_EQ(readText(target), "short");
  EXPECT_EQ(readText(root / "export.tmp"), "the user's own file");
  EXPECT_FALSE(fs::exists(root / ".export.csv.ombravel.tmp"));

  // Unlike the atomic write, replacing a user file does not create missing folders.
  const Status missing = replaceUserFile(root / "nowhere" / "export.csv", asBytes("x"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

fs::perms permissionsOf(const fs::path& path) { return fs::status(path).permissions(); }

/** Every entry under the folder, links included, that is not one of the given files. */
std::vector<std::string> entriesBesides(const fs::path& folder, std::initializer_list<fs::path> expected) {
  std::vector<std::string> others;
  // The iterator does not descend into links to folders by default, so files behind such a link
  // are not listed a second time under the link's path.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (std::ranges::find(expected, entry.path()) == expected.end() && !entry.is_directory()) {
      others.push_back(entry.path().string());
    }
  }
  return others;
}

TEST_F(Files, UserFileKeepsItsPermissionsAndANewOneGetsTheDefaults) {
  for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    // The mode is printed in decimal to keep the names apart: 0600 becomes export-384.csv.
    const fs::path target = root / ("export-" + std::to_string(static_cast<int>(mode)) + ".csv");
    SCOPED_TRACE(target.filename().string());
    writeText(target, "old");
    fs::permissions(target, mode);
    ASSERT_TRUE(replaceUserFile(target, asBytes("new")).ok());
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(permissionsOf(target), mode);
  }
  // umask can be read just by setting it, so a value is put in and the old one restored at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(replaceUserFile(root / "new.csv", asBytes("new")).ok());
  // A new file gets what an ordinary creation would give: with a mask of 022 that is 0644.
  EXPECT_EQ(permissionsOf(root / "new.csv"), fs::perms(0666 & ~mask));
}

// A link at the chosen path stays a link; the file it leads to gets the bytes, written
// beside that file, even when that file does not exist yet.
TEST_F(Files, UserFileBehindSymbolicLinksIsWrittenWhereTheyLead) {
  const fs::path target = root / "real" / "export.csv";
  writeText(target, "old");
  fs::permissions(target, fs::perms(0600));
  // A relative link is resolved from the folder that holds it, which is why the dangling link
  // below needs "../real/" and this one does not.
  fs::create_directory_symlink("real", root / "folder link");
  fs::create_symlink("real/export.csv", root / "link.csv");
  fs::create_symlink(root / "link.csv", root / "link to link.csv");
  fs::create_symlink("../real/missing.csv", root / "real" / "dangling.csv");
  const struct {
    fs::path written;
    fs::path lands;
  } cases[] = {{root / "link.csv", target},
               {root / "link to link.csv", target},
               {root / "folder link" / "export.csv", target},
               {root / "real" / "dangling.csv", root / "real" / "missing.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.string());
    // The text differs for each path, so a write that went nowhere cannot pass on the bytes of the
    // case before.
    const std::string bytes = "through " + c.written.filename().string();
    ASSERT_TRUE(replaceUserFile(c.written, asBytes(bytes)).ok());
    EXPECT_EQ(readText(c.lands), bytes);
  }
  // Renaming onto the chosen path instead of the resolved one would have turned these links into
  // plain files.
  for (const char* link : {"link.csv", "link to link.csv", "folder link", "real/dangling.csv"}) {
    EXPECT_TRUE(fs::is_symlink(root / link)) << link;
  }
  // Three of the four writes replaced this file, and its restricted mode has to survive them.
  EXPECT_EQ(permissionsOf(target), fs::perms(0600));
  // Nothing else may remain, in particular no temporary file beside a link or beside the file it
  // leads to.
  EXPECT_EQ(entriesBesides(root, {target, root / "real" / "missing.csv", root / "link.csv", root / "link to link.csv",
                                  root / "folder link", root / "real" / "dangling.csv"}),
            std::vector<std::string>{});

  // The two links point at each other, so following them has to end with an error and not run
  // forever.
  fs::create_symlink("loop b", root / "loop a");
  fs::create_symlink("loop a", root / "loop b");
  const Status looping = replaceUserFile(root / "loop a", asBytes("x"));
  ASSERT_FALSE(looping.ok());
  EXPECT_EQ(looping.error(), "Too many levels of symbolic links");
}

// In a folder others may write to, a link planted where the temporary file would go
// must not send the bytes elsewhere.
TEST_F(Files, UserFileIgnoresWhatOthersPlantedBesideIt) {
  writeText(root / "victim", "someone else's file");
  // The name is the one the replacement of export.csv uses for its own temporary file.
  fs::create_symlink(root / "victim", root / ".export.csv.ombravel.tmp");
  ASSERT_TRUE(replaceUserFile(root / "export.csv", asBytes("export")).ok());
  EXPECT_EQ(readText(root / "victim"), "someone else's file");
  EXPECT_EQ(readText(root / "export.csv"), "export");
  EXPECT_FALSE(fs::is_symlink(root / "export.csv"));
}

TEST_F(Files, ReadFailuresCarryTheSystemDescription) {
  const struct {
    const char* name;
    const char* description;
  } cases[] = {{"missing.json", "No such file or directory"}, {"folder", "Is a directory"}};
  // Opening a folder for reading can succeed on Linux and fail at the read, so both stages have to
  // report their error.
  fs::create_directory(root / "folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = readFile(root / c.name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.description);
  }
}

TEST_F(Files, ReadReturnsEveryByte) {
  std::string bytes(200000, '\0');
  // 7 shares no factor with 256, so the pattern runs through all 256 byte values, zero and newline
  // included, before it repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  writeText(root / "data.bin", bytes);
  const auto read = readFile(root / "data.bin");
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(std::ranges::equal(read.value(), asBytes(bytes)));
}

TEST_F(Files, TextReadKeepsTheSpareRoomAskedFor) {
  const std::string text(100000, 'x');
  writeText(root / "store.json", text);
  const auto read = readTextFile(root / "store.json", 64);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), text);
  // Room for at least 100,064 characters lets a caller append 64 without a reallocation, while the
  // size stays that of the text.
  EXPECT_GE(read.value().capacity(), text.size() + 64);
  EXPECT_FALSE(readTextFile(root / "missing.json", 64).ok());
}

TEST_F(Files, FolderListingNamesEntriesOnly) {
  writeText(root / "b.json", "");
  fs::create_directory(root / "a");
  auto names = listFolder(root);
  ASSERT_TRUE(names.ok());
  // The system returns folder entries in no fixed order, so they are sorted before the comparison.
  std::ranges::sort(names.value());
  EXPECT_EQ(names.value(), (std::vector<std::string>{"a", "b.json"}));

  const auto missing = listFolder(root / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST_F(Files, StatAndRemove) {
  writeText(root / "logo.png", "x");
  EXPECT_TRUE(canStat(root / "logo.png"));
  removeFile(root / "logo.png");
  // Removing a file that is already gone must pass quietly.
  removeFile(root / "logo.png");
  EXPECT_FALSE(canStat(root / "logo.png"));
}

}  // namespace
}  // namespace ombravel::platform
