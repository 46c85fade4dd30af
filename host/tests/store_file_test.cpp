/*
 * Runs saves and loads of the JSON store against a temporary folder and checks three things after
 * them: the result handed back, the file on disk and the copies in Backups. An AppState holds the
 * revision and the cached text, so building another one over the same root plays a restarted
 * program. Each save names the revision it is based on and, when accepted, returns the next one;
 * the tests therefore carry that number from save to save. Days come from a fake clock, or are
 * passed straight to saveDailyBackup, where a test needs particular dates.
 */
#include "store/store_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "fake_clock.h"
#include "temp_folder.h"

namespace ombravel {
namespace {

namespace fs = std::filesystem;
using tests::FileSizeLimit;
using tests::readText;
using tests::writeText;

/** The name of the copy made on that day of 2025. */
std::string copyName(int month, int day) {
  // The result, such as "2025-03-07.json" for copyName(3, 7), takes 15 characters and a
  // terminator, so 32 bytes are enough. The zero padding matters: a name like "2025-3-07.json" is
  // not counted as a dated copy.
  char name[32];
  std::snprintf(name, sizeof name, "2025-%02d-%02d.json", month, day);
  return name;
}

class StoreFile : public tests::TempFolderTest {
 protected:
  fs::path storePath() const { return root / "store.json"; }
  fs::path backups() const { return root / "Backups"; }
  fs::path todaysCopy() const { return backups() / (localDateStem() + ".json"); }

  // Sorted because a directory iterator gives entries in no particular order. The iterator throws
  // if the folder doesn't exist, so call this only once something has been put in Backups.
  std::vector<std::string> backupNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(backups())) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
  }

  // Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
  // returns a value. After a failed load the test goes on with an empty text, but the failure is
  // already recorded.
  std::string load(AppState& state) const {
    auto text = loadStoreText(state);
    EXPECT_TRUE(text.ok()) << text.error();
    return text.ok() ? text.value() : "";
  }
};

TEST_F(StoreFile, FirstRunLoadsEmptyAndTheFirstSaveCreatesTheFile) {
  AppState state(root);
  const auto loaded = loadStore(state);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().rev, 0u);
  EXPECT_EQ(loaded.value().json, "");
  // Loading alone must not create the file; the save below does.
  EXPECT_FALSE(fs::exists(storePath()));

  // Revision 0 is what the first load reported, so it is the right base for the first save.
  const auto rev = setStore(state, "{\"clients\":[]}", 0);
  ASSERT_TRUE(rev.ok()) << rev.error();
  EXPECT_EQ(rev.value(), 1u);
  EXPECT_EQ(readText(storePath()), "{\"clients\":[]}");
  EXPECT_EQ(loadStore(state).value().rev, 1u);
  EXPECT_EQ(loadStore(state).value().json, "{\"clients\":[]}");
}

TEST_F(StoreFile, EveryProcessStartsAtRevisionZero) {
  writeText(storePath(), "{\"from\":\"an earlier run\"}");
  AppState state(root);
  // Base 0 is accepted although a file from an earlier run exists, because the revision is counted
  // in the AppState and not kept in the file.
  const auto rev = setStore(state, "{}", 0);
  ASSERT_TRUE(rev.ok());
  EXPECT_EQ(rev.value(), 1u);
}

TEST_F(StoreFile, StaleBaseRevisionWritesNothing) {
  AppState state(root);
  // Saves the texts 0, 1 and 2 on bases 0, 1 and 2, each a valid JSON number, and leaves the store
  // at revision 3.
  for (std::uint64_t rev = 0; rev < 3; ++rev) ASSERT_TRUE(setStore(state, std::to_string(rev), rev).ok());

  // Both windows loaded revision 3; the first to save wins.
  EXPECT_EQ(setStore(state, "\"main\"", 3).value(), 4u);
  // The store is at 4 by now, so base 3 is out of date. The refusal carries both a text and a
  // code, and the file, the cached text and the revision all stay those of the first save.
  const auto second = setStore(state, "\"panel\"", 3);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), kStale);
  EXPECT_EQ(second.code(), FailureCode::stale);
  EXPECT_EQ(readText(storePath()), "\"main\"");
  EXPECT_EQ(load(state), "\"main\"");
  EXPECT_EQ(loadStore(state).value().rev, 4u);
}

TEST_F(StoreFile, AnyJsonValueIsSaved) {
  AppState state(root);
  std::uint64_t rev = 0;
  // The last text has leading white space, line breaks and a two-byte character. It has to come
  // back byte for byte, which would fail if saving parsed the text and wrote it out in a layout of
  // its own.
  for (const std::string text : {"null", "[]", "7", " {\n  \"a\": \"\xC3\xA9\"\n}\n"}) {
    const auto saved = setStore(state, text, rev);
    ASSERT_TRUE(saved.ok()) << text << ": " << saved.error();
    rev = saved.value();
    EXPECT_EQ(readText(storePath()), text);
    EXPECT_EQ(load(state), text);
  }
}

TEST_F(StoreFile, UnreadableDataIsRefusedWithLineAndColumn) {
  AppState state(root);
  ASSERT_TRUE(setStore(state, "{}", 0).ok());
  const auto refused = setStore(state, "{\n  \"a\": 1,\n}", 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error(),
      "Refusing to save unreadable data: parse error at line 3, column 1: syntax error while parsing object key - "
      "unexpected '}'; expected string literal");
  EXPECT_EQ(readText(storePath()), "{}");
  EXPECT_EQ(loadStore(state).value().rev, 1u);
}

TEST_F(StoreFile, DeepOrHugeBadInputIsRefusedWithoutHarm) {
  AppState state(root);
  // Brackets that are never closed, a string of two million letters without its closing quote, and
  // a byte that can't occur in UTF-8. All are sent with base 0, which is current, so the refusal
  // comes from the text and not from the revision.
  const std::string cases[] = {std::string(100000, '['), std::string(2'000'000, 'x').insert(0, 1, '"'), "[\"\xFF\"]"};
  for (const auto& text : cases) {
    const auto refused = setStore(state, text, 0);
    ASSERT_FALSE(refused.ok());
    // Only the start of the error is printed on failure, in case it quotes the huge input.
    EXPECT_TRUE(refused.error().starts_with(kUnreadableData)) << refused.error().substr(0, 200);
  }
  EXPECT_FALSE(fs::exists(storePath()));
}

TEST_F(StoreFile, DocumentsNestedBeyondSixtyFourLevelsAreRefusedOnSaveAndLoad) {
  // Builds a document exactly that many levels deep: the outer object is one level and the arrays
  // under "deep" are the other levels - 1, so nested(64) has 63 arrays. The string under "x" holds
  // unclosed brackets, which would push a count that ignores quotes over the limit.
  const auto nested = [](std::size_t levels) {
    return R"({"entries":[{"x":")" + std::string(levels, '[') + R"("}],"deep":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  AppState state(root);
  ASSERT_TRUE(setStore(state, nested(64), 0).ok()) << "brackets inside strings do not count";
  // 65 is the first depth over the limit; the far deeper documents must get the same plain answer.
  for (const std::size_t levels : {65u, 10'000u, 100'000u}) {
    const auto refused = setStore(state, nested(levels), 1);
    ASSERT_FALSE(refused.ok()) << levels;
    EXPECT_EQ(refused.error(), "Refusing to save unreadable data: it is nested more than 64 levels deep");
  }
  EXPECT_EQ(readText(storePath()), nested(64));

  // Written directly, since a save would refuse it. The new AppState is needed because the first
  // one still has its own text in memory.
  writeText(storePath(), nested(65));
  AppState restarted(root);
  const auto loaded = loadStoreText(restarted);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), kStoreNestedTooDeeply);
}

TEST_F(StoreFile, LoadsAreAnsweredFromMemoryOnceTheFileWasRead) {
  writeText(storePath(), "{\"v\":1}");
  AppState state(root);
  EXPECT_EQ(load(state), "{\"v\":1}");
  // A change made behind the program's back is not seen by an AppState that has already loaded
  // valid JSON.
  writeText(storePath(), "{\"v\":2}");
  EXPECT_EQ(load(state), "{\"v\":1}");
}

TEST_F(StoreFile, TextThatIsNotJsonIsReturnedButReadAgainNextTime) {
  writeText(storePath(), "{\"clients\": [");
  AppState state(root);
  // The broken text is handed over as it is but not cached, so the same AppState picks up the
  // repaired file on its next load.
  EXPECT_EQ(load(state), "{\"clients\": [");
  writeText(storePath(), "{\"clients\": []}");
  EXPECT_EQ(load(state), "{\"clients\": []}");
}

TEST_F(StoreFile, FilesThatCannotBeReadAsTextFailAndAreReadAgainNextTime) {
  const struct {
    const char* name;
    // Puts something unreadable at the given path. Only the end of the error is compared with the
    // failure text.
    std::function<void(const fs::path&)> arrange;
    std::string failure;
  } cases[] = {
      {"not UTF-8", [](const fs::path& path) { writeText(path, "{\"name\":\"Caf\xE9\"}"); },
       std::string(kStoreNotUtf8)},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears a file as well as a folder, and does nothing if the path is missing. The first case
    // leaves a file behind, which would be in the way of the folder the second one creates.
    fs::remove_all(storePath());
    c.arrange(storePath());
    AppState state(root);
    const auto loaded = loadStore(state);
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().ends_with(c.failure)) << loaded.error();

    fs::remove_all(storePath());
    writeText(storePath(), "{}");
    // The same AppState that has just failed now succeeds, so a failure must not be remembered.
    EXPECT_EQ(load(state), "{}");
  }
}

// An emptied store.json beside copies in Backups is refused, so that the next save does
// not bury the copies; alone it is a new, empty document.
TEST_F(StoreFile, BlankStoreIsRefusedOnlyWhenBackupsHoldJsonFiles) {
  // The third text consists of white space outside ASCII, so testing for ASCII blanks alone would
  // not recognise it.
  const std::string blanks[] = {"", " \n\t\r", "\xC2\xA0\xE2\x80\xA8\xE3\x80\x80\xE2\x80\x89"};
  // A name counts when something stands before a lower-case ".json". It need not be a date:
  // "notes.json" is enough for a refusal, while ".json", "copy.JSON" and "json" are not.
  const struct {
    std::vector<std::string> backups;
    bool refused;
  } folders[] = {
      {{}, false},
      {{"readme.txt", ".json", "copy.JSON", "json"}, false},
      {{"notes.json"}, true},
      {{"2025-03-07.json"}, true},
  };
  for (const auto& blank : blanks) {
    for (const auto& folder : folders) {
      SCOPED_TRACE(blank + " | " + std::to_string(folder.backups.size()) + " backups");
      fs::remove_all(root / "Backups");
      for (const auto& name : folder.backups) writeText(backups() / name, "{}");
      writeText(storePath(), blank);
      AppState state(root);
      const auto loaded = loadStoreText(state);
      if (folder.refused) {
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), kEmptyStoreWithBackups);
        // A refused text must not end up in the cache, or a later load could be answered with it.
        EXPECT_FALSE(state.store.get().text.has_value());
      } else {
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value(), blank);
        // Only the empty text counts as a document; white space is handed over uncached.
        EXPECT_EQ(state.store.get().text.has_value(), blank.empty());
      }
    }
  }
}

TEST_F(StoreFile, EmptyStoreWithoutBackupsIsOverwrittenByTheNextSave) {
  writeText(storePath(), "");
  AppState state(root);
  EXPECT_EQ(load(state), "");
  ASSERT_TRUE(setStore(state, "{\"a\":1}", 0).ok());
  EXPECT_EQ(readText(storePath()), "{\"a\":1}");
}

TEST_F(StoreFile, FailedWriteChangesNothing) {
  AppState state(root);
  ASSERT_TRUE(setStore(state, "{\"old\":true}", 0).ok());
  // 65,536 letters and four characters around them, far above the limit of 4096 bytes set below.
  const std::string large = "[\"" + std::string(64 * 1024, 'x') + "\"]";
  Result<std::uint64_t> failed = 0;
  {
    // The inner block ends the limit's life before the checks run; the result is declared outside
    // so that it outlives the block.
    FileSizeLimit limit(4096);
    failed = setStore(state, large, 1);
  }
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(),
            storePath().string() + ": it would be larger than this system allows files to be (File too large)");
  EXPECT_EQ(readText(storePath()), "{\"old\":true}");
  EXPECT_FALSE(fs::exists(root / "store.tmp"));
  EXPECT_EQ(loadStore(state).value().rev, 1u);
  EXPECT_EQ(loadStore(state).value().json, "{\"old\":true}");
}

TEST_F(StoreFile, FirstSaveOfTheDayMakesTheDaysCopy) {
  AppState state(root);
  ASSERT_TRUE(setStore(state, "{\"first\":1}", 0).ok());
  ASSERT_TRUE(setStore(state, "{\"second\":2}", 1).ok());
  // The copy keeps the day's first text; the second save changes only the store.
  EXPECT_EQ(readText(todaysCopy()), "{\"first\":1}");
  EXPECT_EQ(readText(storePath()), "{\"second\":2}");
}

TEST_F(StoreFile, BackupFailureDoesNotFailTheSave) {
  // A plain file with the folder's name makes every daily copy fail.
  writeText(backups(), "a file where the folder should be");
  AppState state(root);
  const auto rev = setStore(state, "{}", 0);
  ASSERT_TRUE(rev.ok()) << rev.error();
  EXPECT_EQ(rev.value(), 1u);
  EXPECT_EQ(readText(storePath()), "{}");
  // The user hears of it once for the day and the reason, not at every save.
  EXPECT_EQ(takeBackupNotice(state), "Today's copy of your data couldn't be made in the Backups folder: " +
                                         backups().string() + " is a file, not a folder; move it away. Your changes are saved.");
  // Taking the notice also clears it. The save that follows fails to copy for the same reason on
  // the same day, so it leaves no new notice.
  EXPECT_EQ(takeBackupNotice(state), std::nullopt);
  ASSERT_TRUE(setStore(state, "{\"again\":1}", 1).ok());
  EXPECT_EQ(takeBackupNotice(state), std::nullopt);
}

TEST_F(StoreFile, EachDaysFirstSaveMakesThatDaysCopyByTheClock) {
  tests::FakeClock clock(0, "2025-03-20");
  AppState state(root, clock);
  ASSERT_TRUE(setStore(state, "{\"evening\":1}", 0).ok());
  // Only the clock moves; the AppState stays the same, so the day must be looked up at each save
  // and not once at the start.
  clock.set(0, "2025-03-21");  // past midnight
  ASSERT_TRUE(setStore(state, "{\"night\":2}", 1).ok());
  ASSERT_TRUE(setStore(state, "{\"morning\":3}", 2).ok());
  EXPECT_EQ(backupNames(), (std::vector<std::string>{"2025-03-20.json", "2025-03-21.json"}));
  EXPECT_EQ(readText(backups() / "2025-03-20.json"), "{\"evening\":1}");
  EXPECT_EQ(readText(backups() / "2025-03-21.json"), "{\"night\":2}");
}

TEST_F(StoreFile, AFailedDailyCopyIsToldOnceADay) {
  writeText(backups(), "a file where the folder should be");
  tests::FakeClock clock(0, "2025-03-20");
  AppState state(root, clock);
  const struct {
    const char* today;
    bool told;
  } saves[] = {{"2025-03-20", true}, {"2025-03-20", false}, {"2025-03-21", true}, {"2025-03-21", false}, {"2025-03-22", true}};
  std::uint64_t rev = 0;
  // The second save on a date repeats a known failure and is silent, while a new date is told
  // again. Every save succeeds, so rev++ passes the current revision and then steps to the next.
  for (const auto& [today, told] : saves) {
    clock.set(0, today);
    ASSERT_TRUE(setStore(state, "{}", rev++).ok()) << today;
    EXPECT_EQ(takeBackupNotice(state).has_value(), told) << today;
  }
}

// Only copies named by a real date count towards the 14 kept; an earlier day's unfinished
// temporary copy goes, and anything else in the folder is left alone.
TEST_F(StoreFile, NewDayKeepsTheFourteenLatestCopies) {
  // None of these is a real date in the exact form: there is no month 13, February 2025 has 28
  // days, and the others differ in padding, case, prefix or ending.
  const std::vector<std::string> others = {"notes.json",       "2025-13-40.json", "2025-02-30.json",
                                           "2025-02-29.json",  "2025-3-07.json",  "2025-03-07.JSON",
                                           "x2025-03-07.json", "2025-03-07.part", "2025-03-07.json.bak"};
  std::vector<std::string> dated = {"2024-02-29.json"};  // a leap day: a real date, the oldest
  // With the leap day this makes 14 copies, so the new one is the fifteenth and exactly one has to
  // go.
  for (int day = 1; day <= 13; ++day) dated.push_back(copyName(3, day));
  for (const auto& name : others) writeText(backups() / name, "odd");
  for (const auto& name : dated) writeText(backups() / name, "dated");

  writeText(backups() / "2025-03-07.tmp", "left by a crash");  // an earlier day's unfinished copy

  ASSERT_TRUE(saveDailyBackup(backups(), asBytes("{\"today\":1}"), "2025-03-20").ok());

  std::vector<std::string> expected = others;
  // Skips the leap day, the oldest copy. What remains is the 9 odd names, 13 copies from March and
  // the new one, 23 in all, without the .tmp file.
  expected.insert(expected.end(), dated.begin() + 1, dated.end());
  expected.push_back("2025-03-20.json");
  std::ranges::sort(expected);
  EXPECT_EQ(backupNames(), expected);
  EXPECT_EQ(readText(backups() / "2025-03-20.json"), "{\"today\":1}");
}

TEST_F(StoreFile, ExistingCopyOfTheDayIsLeftAsItIs) {
  writeText(backups() / "2025-03-20.json", "morning");
  // Fifteen older copies and the day's own make 16, more than the 14 that are kept, so any pruning
  // would show in the count.
  for (int day = 1; day <= 15; ++day) writeText(backups() / copyName(2, day), "old");
  ASSERT_TRUE(saveDailyBackup(backups(), asBytes("evening"), "2025-03-20").ok());
  EXPECT_EQ(readText(backups() / "2025-03-20.json"), "morning");
  EXPECT_EQ(backupNames().size(), 16u);  // nothing pruned either: pruning follows a new copy
}

}  // namespace
}  // namespace ombravel
