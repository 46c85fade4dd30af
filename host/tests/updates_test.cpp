/*
 * Checks how a release is read from its manifest, compared with the running version and verified
 * before use. ReleaseKey plays the publisher: it makes a fresh key pair and writes key and
 * signature files in minisign's format, which verifyRelease then has to accept or refuse. No key
 * material is stored, since every run signs anew with libsodium. Failures are compared by their
 * full message, so rewording one in the library means changing it here too.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>

#include "lib/update_signature.h"
#include "lib/updates.h"

namespace ombravel {
namespace {

// The encoded length macro counts the terminating NUL, which sodium_bin2base64 also writes: 42
// bytes give 57, of which 56 are text.
std::string base64(const std::uint8_t* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

/** A signing key as minisign makes them, and the files it writes. */
struct ReleaseKey {
  std::array<std::uint8_t, 8> id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey;
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey;

  ReleaseKey() {
    // sodium_init returns 1 when it has already run, as for the second key of a test, so only a
    // negative value is a failure. A fatal assertion cannot be used in a constructor.
    EXPECT_GE(sodium_init(), 0);
    randombytes_buf(id.data(), id.size());
    crypto_sign_keypair(publicKey.data(), secretKey.data());
  }

  // The encoded line holds 42 bytes: the two algorithm letters, the 8-byte key id and the 32-byte
  // public key. The letters are Ed here for both forms of signature.
  std::string publicKeyFile() const {
    std::vector<std::uint8_t> bytes = {'E', 'd'};
    bytes.insert(bytes.end(), id.begin(), id.end());
    bytes.insert(bytes.end(), publicKey.begin(), publicKey.end());
    return "untrusted comment: minisign public key\n" + base64(bytes.data(), bytes.size()) + "\n";
  }

  // Builds the four lines of a signature file: a free comment, the signature of the file, the
  // trusted comment, and a second signature that binds this comment to the first. With prehashed
  // set, the 64-byte BLAKE2b hash is signed in place of the file itself.
  std::string signatureFile(std::string_view file, bool prehashed, const std::string& comment = "timestamp:1") const {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    const auto* message = reinterpret_cast<const std::uint8_t*>(file.data());
    std::size_t length = file.size();
    if (prehashed) {
      crypto_generichash(hash.data(), hash.size(), message, length, nullptr, 0);
      message = hash.data();
      length = hash.size();
    }
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, length, secretKey.data());
    // The second letter tells the verifier which form was signed: ED for the hash, Ed for the
    // file's own bytes.
    std::vector<std::uint8_t> bytes = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    bytes.insert(bytes.end(), id.begin(), id.end());
    bytes.insert(bytes.end(), signature.begin(), signature.end());
    // The second signature covers the 64 raw bytes of the first and then the comment text, without
    // the algorithm letters, the key id or the "trusted comment: " label.
    std::vector<std::uint8_t> commented(signature.begin(), signature.end());
    commented.insert(commented.end(), comment.begin(), comment.end());
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, commented.data(), commented.size(), secretKey.data());
    return "untrusted comment: signature\n" + base64(bytes.data(), bytes.size()) + "\ntrusted comment: " + comment +
           "\n" + base64(global.data(), global.size()) + "\n";
  }
};

TEST(ReleaseSignature, AcceptsOnlyTheReleaseSignedWithTheProgramsKey) {
  const ReleaseKey key, otherKey;
  const std::string release = "the new program";
  const std::string legacy = key.signatureFile(release, false);
  const std::string prehashed = key.signatureFile(release, true);
  // Only the comment differs, so the file's own signature still matches and the second signature
  // alone can reveal the change.
  std::string changedComment = key.signatureFile(release, true);
  changedComment.replace(changedComment.find("timestamp:1"), 11, "timestamp:2");

  // A file that does not match is tried in both forms, altered with the pre-hashed signature and
  // cut short with the legacy one. The other key differs in its id as well as its key pair, and
  // has a message of its own.
  const struct {
    const char* name;
    std::string file;
    std::string signature;
    std::string publicKey;
    const char* failure;  // null when it verifies
  } cases[] = {
      {"legacy form", release, legacy, key.publicKeyFile(), nullptr},
      {"pre-hashed form", release, prehashed, key.publicKeyFile(), nullptr},
      {"windows line ends", release, [&] {
         std::string text;
         for (const char c : prehashed) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return text;
       }(), key.publicKeyFile(), nullptr},
      {"changed file", release + "!", prehashed, key.publicKeyFile(), "the update does not match its signature"},
      {"truncated file", release.substr(0, 5), legacy, key.publicKeyFile(), "the update does not match its signature"},
      {"another key", release, otherKey.signatureFile(release, true), key.publicKeyFile(), "the update was signed with another key"},
      {"changed comment", release, changedComment, key.publicKeyFile(), "the update's signature comment was changed"},
      {"not a signature", release, "hello", key.publicKeyFile(), "the update's signature is damaged"},
      {"damaged key", release, prehashed, "untrusted comment: x\nRWQ!\n", "the program's update key is damaged"},
  };
  for (const auto& [name, file, signature, publicKey, failure] : cases) {
    const Status verified = verifyRelease(asBytes(file), signature, publicKey);
    EXPECT_EQ(verified.ok(), failure == nullptr) << name << ": " << verified.error();
    // A null failure marks the rows that verify, and there is no text to compare for them.
    if (failure) {
      EXPECT_EQ(verified.error(), failure) << name;
    }
  }
}

// The signature travels in the manifest as base64 and comes out decoded: aGk= becomes hi. A
// manifest that lists only other platforms is an error with its own message, not an empty release.
TEST(ReleaseManifest, GivesThisComputersDownload) {
  const auto release = readManifest(
      R"({"version":"0.19.0","notes":"Faster.","platforms":{"linux-x86_64":{"url":"https://x/o","signature":"aGk="}}})",
      kUpdatePlatform);
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().version, "0.19.0");
  EXPECT_EQ(release.value().notes, "Faster.");
  EXPECT_EQ(release.value().url, "https://x/o");
  EXPECT_EQ(release.value().signature, "hi");
  const struct {
    const char* text;
    const char* failure;
  } bad[] = {
      {"<html>", "the update server's answer is not a release manifest"},
      {R"({"platforms":{}})", "the release manifest lacks the version or the platforms"},
      {R"({"version":"1","platforms":{"windows-x86_64":{"url":"u","signature":"aGk="}}})", "the release has no download for this computer"},
      {R"({"version":"1","platforms":{"linux-x86_64":{"url":"u","signature":"%%%"}}})", "the update's signature is damaged"},
  };
  for (const auto& [text, failure] : bad) {
    const auto read = readManifest(text, kUpdatePlatform);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error(), failure);
  }
}

TEST(ReleaseManifest, OnlyAHigherVersionIsNewer) {
  const struct {
    const char* candidate;
    const char* running;
    bool newer;
  } cases[] = {{"0.19.0", "0.18.1", true},  {"0.18.10", "0.18.9", true}, {"1.0", "0.18.1", true},
               {"0.18.1", "0.18.1", false}, {"0.18.0", "0.18.1", false}, {"0.18.1.1", "0.18.1", true},
               {"v0.19", "0.18.1", false},  {"", "0.18.1", false},      {"0.19.0-beta", "0.18.1", false}};
  for (const auto& [candidate, running, newer] : cases) EXPECT_EQ(isNewer(candidate, running), newer) << candidate;
}

}  // namespace
}  // namespace ombravel
