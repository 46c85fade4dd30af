// Every way the disk can refuse a write, for every file the program writes: the old file
// stays as it was, no temporary file is left, and the error says what happened and where.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "../temp_folder.h"
#include "activity/activity_log.h"
#include "api/api_config.h"
#include "fault_injection.h"
#include "files/file_services.h"
#include "store/store_file.h"

namespace ombravel::tests {
namespace {

// One kind of file under test: how to write it through the program's own function, and where it
// ends up below the given root.
struct Writer {
  // Also part of a folder name in the tests, so it has to be unique and fit for a path.
  const char* name;
  /** Writes `text` to the file; the failure text when it could not. */
  std::function<Status(const fs::path& root, const std::string& text)> write;
  std::function<fs::path(const fs::path& root)> file;
};

// Fixed, so that the activity log's file name comes out the same in the write and in the lookup.
const double kNow = 1741950000000;  // 14 March 2025

// The text goes into JSON unescaped in the store case, so the tests must use texts without quotes
// or backslashes.
const Writer kWriters[] = {
    {"store",
     [](const fs::path& root, const std::string& text) {
       static std::map<std::string, std::unique_ptr<AppState>> states;  // one per folder, as in a running program
       auto& state = states[root.string()];
       if (!state) state = std::make_unique<AppState>(root);
       // Read afresh on each call, since an earlier write to the same folder may have moved the
       // revision on.
       const auto rev = state->store.get().rev;
       const auto saved = setStore(*state, "[\"" + text + "\"]", rev);
       return saved.ok() ? success() : Status::failure(saved.error());
     },
     [](const fs::path& root) { return root / "store.json"; }},
    {"logo", [](const fs::path& root, const std::string& text) { return saveLogo(root, asBytes(text)); },
     [](const fs::path& root) { return root / "logo.png"; }},
    {"filed invoice",
     [](const fs::path& root, const std::string& text) {
       // Overwriting is asked for, because otherwise the second write would keep the filed PDF and
       // report success without writing.
       const auto filed = fileInvoice(root, "INV-1", asBytes(text), true);
       return filed.ok() ? success() : Status::failure(filed.error());
     },
     [](const fs::path& root) { return root / "Invoices" / "INV-1.pdf"; }},
    {"exported file", [](const fs::path& root, const std::string& text) { return writeUserFile(root / "export.csv", asBytes(text)); },
     [](const fs::path& root) { return root / "export.csv"; }},
    {"local API settings",
     [](const fs::path& root, const std::string& text) { return api::saveApiConfig(root, {true, 50000, text}); },
     [](const fs::path& root) { return root / "api.json"; }},
    {"activity log",
     [](const fs::path& root, const std::string& text) {
       // The entry starts a minute before kNow and lasts one second per character: 3 seconds for
       // "old", 14 for "new and longer". The second write thus differs from the first in its end
       // as well as its text.
       activity::ActivityLog log(root / "Activity");
       return log.append({{kNow - 60'000, kNow - 60'000 + static_cast<double>(text.size()) * 1000, text}}, kNow);
     },
     [](const fs::path& root) { return root / "Activity" / (activity::dateStem(activity::localDateOf(kNow - 60'000)) + ".json"); }},
};

// An error number and the words the failure must end with; the path comes before them, so only the
// end is compared.
struct Refusal {
  int error;
  const char* says;
};
const Refusal kRefusals[] = {{ENOSPC, "the disk is full; free some space on it (No space left on device)"},
                             {EIO, "the disk reported an error; check the disk (Input/output error)"},
                             {EACCES, "Ombravel is not allowed to use it; check who may read and write it (Permission denied)"},
                             {EROFS, "the disk can only be read; make it writable (Read-only file system)"}};

// Searches subfolders too, since invoices and activity logs are written one level down.
std::vector<std::string> temporaryFiles(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
  }
  return found;
}

// A failed ASSERT leaves the test at once with its fault still armed. Disarming here, before the
// base class tears down, keeps the fault out of the clean-up and the next test.
class FileFaults : public TempFolderTest {
 protected:
  void TearDown() override {
    disarmFaults();
    TempFolderTest::TearDown();
  }
};

// Runs six writers through five steps and four errors, 120 cases in all.
TEST_F(FileFaults, AFailedWriteKeepsTheOldFileAndSaysWhatToDo) {
  for (const auto& writer : kWriters) {
    for (const FileStep step : {FileStep::Open, FileStep::Write, FileStep::ShortWrite, FileStep::Fsync, FileStep::Rename}) {
      for (const auto& [error, says] : kRefusals) {
        // Each case gets its own folder, so it starts without files and with a new store state.
        // The store failing at Open, step 0, with error 28 would use "store0-28".
        const fs::path folder = root / (std::string(writer.name) + std::to_string(static_cast<int>(step)) + "-" +
                                        std::to_string(error));
        fs::create_directories(folder);
        SCOPED_TRACE(folder.filename().string());
        // The first write runs without a fault, so there is an old file to lose.
        ASSERT_TRUE(writer.write(folder, "old").ok());
        const std::string before = readText(writer.file(folder));

        armFault(step, error, folder.string());
        const Status written = writer.write(folder, "new and longer");
        // Disarmed before the checks, because their own reads open files in the same folder.
        disarmFaults();

        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().ends_with(says)) << written.error();
        EXPECT_NE(written.error().find(writer.file(folder).filename().string()), std::string::npos) << written.error();
        EXPECT_EQ(readText(writer.file(folder)), before);
        EXPECT_EQ(temporaryFiles(folder), std::vector<std::string>{});
      }
    }
  }
}

// By the time the folder is flushed the rename has already put the new file in place, so reporting
// a failure would wrongly suggest that the old one is still there.
TEST_F(FileFaults, AFolderThatCannotBeFlushedAfterTheRenameStillHoldsTheNewFile) {
  for (const auto& writer : kWriters) {
    const fs::path folder = root / writer.name;
    fs::create_directories(folder);
    SCOPED_TRACE(writer.name);
    ASSERT_TRUE(writer.write(folder, "old").ok());
    armFault(FileStep::FolderFlush, EIO, folder.string());
    EXPECT_TRUE(writer.write(folder, "new and longer").ok());
    disarmFaults();
    // Looks for the text instead of comparing the whole, as some writers wrap it in JSON.
    EXPECT_NE(readText(writer.file(folder)).find("new and longer"), std::string::npos);
  }
}

}  // namespace
}  // namespace ombravel::tests
