/*
 * Covers encryption of single files and the passphrase that guards a shared space. seal and open
 * must agree on key and device name, and damage of any tested kind gives no result. A space goes
 * from createSpace through writeSpace and readSpace to unlockSpace, which has to return the key
 * that creation produced. Nonces and salts are passed in as fixed bytes, so the runs are
 * repeatable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sealed_file.h"

namespace ombravel::sync {
namespace {

// Keys with different fill values differ in every byte, which is enough to tell a right key from a
// wrong one.
Key keyOf(std::uint8_t fill) {
  Key key;
  key.fill(fill);
  return key;
}

const Bytes kNonce(kNonceBytes, 7);
const std::string kDevice = "0123456789abcdef";
constexpr std::string_view kPlain = R"({"notes":"Call with Hélène about the Lisbon offer"})";

TEST(SealedFile, OpensOnlyWithItsKeyAndUnderItsComputersName) {
  const Bytes sealed = seal(asBytes(kPlain), keyOf(1), kDevice, kNonce);
  EXPECT_EQ(open(sealed, keyOf(1), kDevice), kPlain);
  // The plain text must not be readable in the sealed bytes.
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("Lisbon"), std::string::npos);
  EXPECT_EQ(open(sealed, keyOf(2), kDevice), std::nullopt);
  // The key is right here; the device name alone causes the refusal, so a file moved under another
  // computer's name does not open.
  EXPECT_EQ(open(sealed, keyOf(1), "fedcba9876543210"), std::nullopt);
  // An empty text is a valid result and must stay distinct from nullopt, which means refused.
  EXPECT_EQ(open(seal({}, keyOf(1), kDevice, kNonce), keyOf(1), kDevice), "");
}

TEST(SealedFile, DamagedTruncatedOrForeignFilesAreRefused) {
  const Bytes sealed = seal(asBytes(kPlain), keyOf(1), kDevice, kNonce);
  // One byte changed in each part: the format's header, the nonce, the ciphertext and the tag.
  for (const std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{20}, std::size_t{45}, sealed.size() - 1}) {
    Bytes damaged = sealed;
    // Flipping the lowest bit always changes the byte, whatever its value was.
    damaged[at] ^= 0x01;
    EXPECT_EQ(open(damaged, keyOf(1), kDevice), std::nullopt) << "byte " << at;
  }
  // The lengths run from nothing at all to one byte short, so open must check the size before it
  // reads the fixed parts.
  for (const std::size_t length : {std::size_t{0}, std::size_t{10}, std::size_t{40}, sealed.size() - 1}) {
    EXPECT_EQ(open(ByteView(sealed).first(length), keyOf(1), kDevice), std::nullopt) << "first " << length << " bytes";
  }
  Bytes longer = sealed;
  // Extra bytes at the end are refused too, not ignored.
  longer.push_back(0);
  EXPECT_EQ(open(longer, keyOf(1), kDevice), std::nullopt);
  EXPECT_EQ(open(asBytes(kPlain), keyOf(1), kDevice), std::nullopt);
}

TEST(SyncSpace, APassphraseUnlocksTheSpaceItCreatedAndNoOther) {
  // Creation takes its randomness from the caller: enough bytes for one salt and one nonce.
  const Bytes random(kSaltBytes + kNonceBytes, 3);
  const auto created = createSpace("correct horse", random);
  ASSERT_TRUE(created.ok()) << created.error();
  // The description passes through its written form, so the unlocking relies on what would really
  // be stored.
  const auto read = readSpace(writeSpace(created.value().first));
  ASSERT_TRUE(read.ok()) << read.error();
  const auto unlocked = unlockSpace("correct horse", read.value());
  ASSERT_TRUE(unlocked.ok()) << unlocked.error();
  EXPECT_EQ(unlocked.value(), created.value().second);

  // One trailing space makes it another passphrase; the input is not trimmed.
  const auto refused = unlockSpace("correct horse ", read.value());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "This passphrase doesn't open the library in the sync folder. Enter the passphrase it was set up with.");
}

TEST(SyncSpace, DescriptionsThatAreNotUsableAreRefusedWithASentence) {
  // Twenty-four characters with two padding signs decode to 16 bytes, whereas the refused "AAAA"
  // below gives 3.
  const std::string salt = R"("AAAAAAAAAAAAAAAAAAAAAA==")";
  // The arguments are raw JSON fragments, quotes included, so a row can also put a number or null
  // where a string belongs.
  const auto description = [&](std::string_view format, std::string_view version, std::string_view saltText,
                               std::string_view ops, std::string_view mem) {
    return R"({"format":)" + std::string(format) + R"(,"version":)" + std::string(version) + R"(,"salt":)" +
           std::string(saltText) + R"(,"opsLimit":)" + std::string(ops) + R"(,"memLimit":)" + std::string(mem) +
           R"(,"check":"AAAA"})";
  };
  // The accepted baseline. The refused descriptions below differ from it in one field each, so
  // that field is what causes the refusal. It also shows that reading does not verify "check",
  // which needs the passphrase.
  EXPECT_TRUE(readSpace(description(R"("ombravel sync space")", "1", salt, "2", "67108864")).ok());
  // The cases cover text that is not an object, wrong format, version or salt, and costs out of
  // range: memory is fine at 64 MiB but refused at 1 byte and at 1 TiB. The last one is 70 KiB of
  // padding before an empty object.
  for (const std::string& text : {
           std::string("not json"),
           std::string("[]"),
           description(R"("another format")", "1", salt, "2", "67108864"),
           description("7", "1", salt, "2", "67108864"),
           description(R"("ombravel sync space")", "2", salt, "2", "67108864"),
           description(R"("ombravel sync space")", "1", R"("AAAA")", "2", "67108864"),
           description(R"("ombravel sync space")", "1", "null", "2", "67108864"),
           description(R"("ombravel sync space")", "1", salt, "0", "67108864"),
           description(R"("ombravel sync space")", "1", salt, "1000000", "67108864"),
           description(R"("ombravel sync space")", "1", salt, "2", "1"),
           description(R"("ombravel sync space")", "1", salt, "2", "1099511627776"),
           description(R"("ombravel sync space")", "1", salt, "-2", "67108864"),
           std::string(70 * 1024, ' ') + "{}",
       }) {
    const auto read = readSpace(text);
    // Cut to 200 characters, because the padded case would otherwise flood the failure message.
    ASSERT_FALSE(read.ok()) << text.substr(0, 200);
    EXPECT_EQ(read.error(), "The sync folder's description file is damaged or was not written by Ombravel.");
  }
}

}  // namespace
}  // namespace ombravel::sync
