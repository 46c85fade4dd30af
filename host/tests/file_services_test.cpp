/*
 * Checks the reading and writing of user files, the filing of invoice PDFs under a cleaned-up
 * number, the logo, and paths turned into text. Functions that only work on text are run over
 * tables of cases. The others use the FileServices fixture, whose `root` folder stands for the
 * program's data folder: a test plants files there, calls the service, and reads the files or the
 * logo back. Failures are compared word for word, so a changed message has to be changed here too.
 */
#include "files/file_services.h"

#include <gtest/gtest.h>

#include <chrono>

#include "temp_folder.h"

namespace ombravel {
namespace {

namespace fs = std::filesystem;
using tests::readText;
using tests::writeText;

// The piece may be several bytes long, so one character outside ASCII can be repeated whole.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(InvoiceName, BecomesAFileStem) {
  // Characters that file systems refuse become dashes, dots and spaces are dropped from the end
  // but not the start, and a bad byte becomes the replacement character. The cut to 120 characters
  // comes before the trimming: 118 letters, ". " and "tail" are cut to 120, then lose the dot and
  // the space and end at 118.
  const struct {
    std::string name;
    std::string stem;
  } cases[] = {
      {"INV/2025:001", "INV-2025-001"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
      {"2025-07 . .", "2025-07"},
      {"...", ""},
      {"", ""},
      {" lead stays", " lead stays"},
      {repeat("A", 130), repeat("A", 120)},
      {repeat("A", 118) + ". " + "tail", repeat("A", 118)},
      {repeat("\xC3\xA9", 130), repeat("\xC3\xA9", 120)},  // counted in code points, not bytes
      {repeat("\xF0\x9F\xA7\xBE", 121), repeat("\xF0\x9F\xA7\xBE", 120)},
      {"Rechnung \xE2\x84\x96 7", "Rechnung \xE2\x84\x96 7"},
      {"bad\xFFname", "bad\xEF\xBF\xBDname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sanitizeInvoiceName(c.name), c.stem);
  }
}

TEST(ReadableExtension, OnlyTheProgramsOwnKindsOfFile) {
  // Only the last extension of the last path part counts, in either case. A name that is just
  // ".json" has no extension, a dot in a folder's name does not matter, and a path ending in a
  // slash names no file.
  const struct {
    const char* path;
    bool readable;
  } cases[] = {
      {"/home/u/Report.CSV", true},
      {"notes.txt", true},
      {"INV-1.pdf", true},
      {"logo.PNG", true},
      {"photo.jpg", true},
      {"x.jpeg", true},
      {"backup.Json", true},
      {"dir.gif/a.csv", true},
      {"notes.md", false},
      {"archive", false},
      {".json", false},
      {"x.gif", false},
      {"x.", false},
      {"x.json.bak", false},
      {"a.csv/", false},
      {"x.\xFF", false},
      {"x.j\xC3\xA9son", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isReadableExtension(c.path), c.readable);
  }
}

class FileServices : public tests::TempFolderTest {
 protected:
  fs::path invoices() const { return root / "Invoices"; }
};

TEST_F(FileServices, ReadUserFileChecksTheExtensionBeforeTouchingTheFile) {
  writeText(root / "Report.CSV", "a;b\n");
  writeText(root / "notes.md", "# notes");
  const auto csv = readUserFile(root / "Report.CSV");
  ASSERT_TRUE(csv.ok());
  EXPECT_EQ(std::string(csv.value().begin(), csv.value().end()), "a;b\n");

  // The second file does not exist, yet the answer is about its kind and not its absence, which
  // shows that the extension is checked first.
  for (const char* name : {"notes.md", "missing.gif"}) {
    const auto refused = readUserFile(root / name);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kUnreadableKind);
  }
  const auto missing = readUserFile(root / "missing.csv");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// The old text is longer than the new one, so leftovers at the end would show. A missing parent
// folder is not created but reported, with the full path in front.
TEST_F(FileServices, WriteUserFileReplacesTheContent) {
  writeText(root / "export.csv", "earlier and longer");
  ASSERT_TRUE(writeUserFile(root / "export.csv", asBytes("new")).ok());
  EXPECT_EQ(readText(root / "export.csv"), "new");
  const Status failed = writeUserFile(root / "missing" / "export.csv", asBytes("new"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (root / "missing" / "export.csv").string() + ": No such file or directory");
}

// The Invoices folder is made on the first filing. A number made of dots alone leaves an empty
// stem, and the file is then called just ".pdf".
TEST_F(FileServices, InvoiceIsFiledUnderItsSanitisedNumber) {
  const auto path = fileInvoice(root, "INV/2025:001", asBytes("%PDF-1"), false);
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path.value(), (invoices() / "INV-2025-001.pdf").string());
  EXPECT_EQ(readText(invoices() / "INV-2025-001.pdf"), "%PDF-1");

  const auto unnamed = fileInvoice(root, "..", asBytes("%PDF-2"), true);
  ASSERT_TRUE(unnamed.ok());
  EXPECT_EQ(unnamed.value(), (invoices() / ".pdf").string());
}

TEST_F(FileServices, IssuedInvoiceKeepsTheFiledPdfUnlessOverwriteIsAsked) {
  const fs::path filed = invoices() / "7.pdf";
  writeText(filed, "issued");
  // Set back a day, so that a rewrite would show in the file's time even if the text came out the
  // same.
  const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(filed, earlier);

  // Keeping the filed PDF counts as success and returns its path, so the caller cannot tell it
  // from a new filing.
  const auto kept = fileInvoice(root, "7", asBytes("redrawn"), false);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value(), filed.string());
  EXPECT_EQ(readText(filed), "issued");
  EXPECT_EQ(fs::last_write_time(filed), earlier);

  ASSERT_TRUE(fileInvoice(root, "7", asBytes("draft again"), true).ok());
  EXPECT_EQ(readText(filed), "draft again");
}

// A plain file sits where the folder belongs. The message names the PDF first and then the thing
// that blocks it.
TEST_F(FileServices, FailedFilingSaysWhatIsInTheWay) {
  writeText(invoices(), "a file where the folder should be");
  const auto failed = fileInvoice(root, "1", asBytes("%PDF"), true);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(),
            (invoices() / "1.pdf").string() + ": " + invoices().string() + " is a file, not a folder; move it away");
}

TEST_F(FileServices, LogoLifecycle) {
  EXPECT_EQ(readLogo(root), std::nullopt);

  // An empty logo is still a saved one: readLogo gives an empty value, unlike the nullopt for no
  // logo.
  ASSERT_TRUE(saveLogo(root, {}).ok());
  const auto empty = readLogo(root);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // These bytes begin as a JPEG does; they come back unchanged.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
  ASSERT_TRUE(saveLogo(root, jpeg).ok());
  EXPECT_EQ(readLogo(root), jpeg);

  removeLogo(root);
  // Removing a logo that is already gone is harmless.
  removeLogo(root);
  EXPECT_EQ(readLogo(root), std::nullopt);
}

TEST(PathText, IsUnicodeWithReplacementForBadBytes) {
  EXPECT_EQ(pathText("/home/s\xC3\xB8ren/Invoices/\xE2\x84\x96 1.pdf"),
            "/home/s\xC3\xB8ren/Invoices/\xE2\x84\x96 1.pdf");
  // Paths on Linux are plain bytes and need not be UTF-8. The lone byte E9 becomes one replacement
  // character, and the encoded surrogate ED A0 80 becomes three, one for each byte.
  EXPECT_EQ(pathText("/data/caf\xE9/x\xED\xA0\x80.pdf"),
            "/data/caf\xEF\xBF\xBD/x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.pdf");
}

}  // namespace
}  // namespace ombravel
