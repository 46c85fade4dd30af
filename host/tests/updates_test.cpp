/*
 * Follows an update from the manifest to the replaced program file: reading the manifest,
 * comparing versions, checking signature and signed comment, and installing. ReleaseKey makes
 * fresh keys and signs with libsodium in minisign's format, so the tests can produce good and
 * spoilt signatures at will. Most tests call one step directly; the install test runs check and
 * then install on an Updater with scripted HTTPS answers. The cancel test uses a real loopback
 * connection instead, since it measures how soon a waiting request gives up.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/base64.h"
#include "fake_https.h"
#include "fake_timer.h"
#include "temp_folder.h"
#include "updates/update_commands.h"
#include "updates/update_signature.h"
#include "updates/updates.h"

namespace ombravel {
namespace {

std::string base64(const std::uint8_t* bytes, std::size_t size) {
  // The length macro counts the terminating NUL, and sodium_bin2base64 needs room to write it, so
  // the text starts one character longer than the result.
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

/** A signing key as minisign makes them, and the files it writes. */
struct ReleaseKey {
  // Written into the public key and into each signature, so a verifier can tell that a signature
  // belongs to another key.
  std::array<std::uint8_t, 8> id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey;
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey;

  ReleaseKey() {
    // sodium_init returns 1 when the library was already initialised, as happens from the second
    // key on, so only a negative result is a failure. It has to come before the other libsodium
    // calls.
    EXPECT_GE(sodium_init(), 0);
    randombytes_buf(id.data(), id.size());
    crypto_sign_keypair(publicKey.data(), secretKey.data());
  }

  std::string publicKeyFile() const {
    // The encoded part is 42 bytes: the two letters of the algorithm, 8 of the id and 32 of the
    // key.
    std::vector<std::uint8_t> bytes = {'E', 'd'};
    bytes.insert(bytes.end(), id.begin(), id.end());
    bytes.insert(bytes.end(), publicKey.begin(), publicKey.end());
    return "untrusted comment: minisign public key\n" + base64(bytes.data(), bytes.size()) + "\n";
  }

  // Makes the four lines of a signature file: a free comment, the signature of the file, the
  // trusted comment, and a second signature that covers the comment. With prehashed set, the first
  // one signs the file's 64-byte BLAKE2b hash instead of the file itself.
  std::string signatureFile(std::string_view file, bool prehashed, const std::string& comment = "timestamp:1") const {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    const auto* message = reinterpret_cast<const std::uint8_t*>(file.data());
    std::size_t length = file.size();
    if (prehashed) {
      // The null key of length 0 asks for the plain, unkeyed hash.
      crypto_generichash(hash.data(), hash.size(), message, length, nullptr, 0);
      message = hash.data();
      length = hash.size();
    }
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, length, secretKey.data());
    // The second letter tells the verifier what was signed: 'D' the hash, 'd' the file itself.
    std::vector<std::uint8_t> bytes = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
    bytes.insert(bytes.end(), id.begin(), id.end());
    bytes.insert(bytes.end(), signature.begin(), signature.end());
    // The second signature covers the first one's 64 bytes followed by the comment. That ties the
    // comment to this very signature: neither can be exchanged alone.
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
  std::string changedComment = key.signatureFile(release, true);
  // Changes the comment and leaves both signatures as they were. The file still matches its
  // signature, so it is the second signature that must catch this. 11 is the length of
  // "timestamp:1".
  changedComment.replace(changedComment.find("timestamp:1"), 11, "timestamp:2");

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
         // Built by a lambda called on the spot: each line end of the pre-hashed signature becomes
         // "\r\n", and it must still verify.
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
  // The exact message is compared, not just the refusal, so a row cannot pass because some other
  // check happened to fail.
  for (const auto& [name, file, signature, publicKey, failure] : cases) {
    const auto verified = verifyRelease(asBytes(file), signature, publicKey);
    EXPECT_EQ(verified.ok(), failure == nullptr) << name << ": " << verified.error();
    if (failure) {
      EXPECT_EQ(verified.error(), failure) << name;
    }
  }
}

/** This test's own executable: a real program file to offer as a release. */
std::string aProgram() {
  // On Linux this link leads to the executable of the running process, wherever it was built.
  std::ifstream file("/proc/self/exe", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The announced version is not covered by the signature, but the trusted comment is. So the
// comment must name both the announced version and this computer's file, which keeps an old
// release with a valid signature from being passed off as a new one.
TEST(ReleaseAcceptance, TheSignedCommentMustNameANewerReleaseOfAProgram) {
  const ReleaseKey key, otherKey;
  const std::string program = aProgram();
  const std::string named = "version:0.19.0 file:ombravel-0.19.0-linux-x86_64";
  // The last value is the running version, which a release must exceed. Nothing is written here,
  // so the program's path need not exist.
  const UpdateSettings settings{"https://x/manifest.json", key.publicKeyFile(), "", "/nowhere/ombravel", "0.18.1"};

  const struct {
    const char* name;
    std::string file;
    std::string comment;
    // A reference, so the keys have to be declared before the table and outlive it.
    const ReleaseKey& signer;
    const char* announced;  // the manifest's version
    const char* failure;    // null when it may be installed
  } cases[] = {
      {"the release it names", program, named, key, "0.19.0", nullptr},
      {"among other words, tab-separated", program, "timestamp:1\tversion:0.19.0\tfile:ombravel-0.19.0-linux-x86_64",
       key, "0.19.0", nullptr},
      {"an older release announced as newer", program, "version:0.1.0 file:ombravel-0.1.0-linux-x86_64", key, "99.0.0",
       "the update's signature does not name version 99.0.0"},
      {"a comment without a version", program, "timestamp:1\tfile:ombravel\thashed", key, "0.19.0",
       "the update's signature does not name version 0.19.0"},
      {"a version that only begins alike", program, "version:0.19.0.1 file:ombravel-0.19.0-linux-x86_64", key, "0.19.0",
       "the update's signature does not name version 0.19.0"},
      {"another computer's file", program, "version:0.19.0 file:ombravel-0.19.0-linux-aarch64", key, "0.19.0",
       "the update's signature does not name the file ombravel-0.19.0-linux-x86_64"},
      {"the running version again", program, "version:0.18.1 file:ombravel-0.18.1-linux-x86_64", key, "0.18.1",
       "version 0.18.1 is not newer than this copy of Ombravel (0.18.1)"},
      {"an older version", program, "version:0.18.0 file:ombravel-0.18.0-linux-x86_64", key, "0.18.0",
       "version 0.18.0 is not newer than this copy of Ombravel (0.18.1)"},
      {"an empty file", "", named, key, "0.19.0", "the update is an empty file"},
      {"a script", "#!/bin/sh\nrm -rf ~\n", named, key, "0.19.0", "the update is not a Linux program"},
      {"only the start of a program", program.substr(0, 16), named, key, "0.19.0", "the update is not a Linux program"},
      {"another key", program, named, otherKey, "0.19.0", "the update was signed with another key"},
  };
  for (const auto& [name, file, comment, signer, announced, failure] : cases) {
    // The signature is made for the row's own file and comment, so except in the row with the
    // other key it is valid, and a refusal must come from a later check.
    const Release release{announced, "", "https://x/release", signer.signatureFile(file, true, comment)};
    const Status accepted = acceptRelease(asBytes(file), release, settings);
    EXPECT_EQ(accepted.ok(), failure == nullptr) << name << ": " << accepted.error();
    if (failure) {
      EXPECT_EQ(accepted.error(), failure) << name;
    }
  }
}

/** A server on 127.0.0.1 that takes connections and never says a word. */
class SilentServer {
 public:
  // The port is left at 0 in the zeroed address, so the system picks a free one and parallel runs
  // do not collide. getsockname then tells which it was. Once listen has succeeded, the system
  // completes connections by itself, even before acceptOne is called.
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(socket_, 8), 0);
    EXPECT_EQ(::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    // Still -1 when acceptOne was never called, and then there is no connection to close.
    if (client_ >= 0) ::close(client_);
    ::close(socket_);
  }

  /** Waits until someone has connected and sent its first bytes: it then waits for an answer. */
  void acceptOne() {
    client_ = ::accept(socket_, nullptr, nullptr);
    // The byte is only peeked at, to block until it has arrived; it stays in the socket.
    char first;
    ::recv(client_, &first, 1, MSG_PEEK);
  }

  int port = 0;

 private:
  int socket_;
  int client_ = -1;
};

/**
 * An authority of one certificate to trust instead of the system's: loading the system's
 * hundreds takes seconds under the sanitizers, which would hide how fast a cancel is.
 */
constexpr std::string_view kTestAuthority = R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUGMxf3sxTNf/VB0GO7hnDYF3KmcgwCgYIKoZIzj0EAwIw
IjEgMB4GA1UEAwwXT21icmF2ZWwgdGVzdCBhdXRob3JpdHkwIBcNMjcwMTAyMTQy
MTM3WhgPMjEyNjEyMDkxNDIxMzdaMCIxIDAeBgNVBAMMF09tYnJhdmVsIHRlc3Qg
YXV0aG9yaXR5MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEzkIkK935Bzpk/riK
ZtOn0uUHgHfmUkJOnO9S8IOJVnwUsz8mZcaJN81V19IlTQIp/gHh+MH712xKThyq
O9meZ6NTMFEwHQYDVR0OBBYEFLRtimCt9bM7bX5TdPBx7FkV5WoeMB8GA1UdIwQY
MBaAFLRtimCt9bM7bX5TdPBx7FkV5WoeMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZI
zj0EAwIDRwAwRAIgH2zG7PyYZ7FXlbcpOV6vP6SsUeRbR0CXdqFzzS8b/EACIGqN
4inRD7mbw/pMi5FNR62rBCkvpuk4m/bUhL3I3NMd
-----END CERTIFICATE-----
)";

// Runs the check on a second thread and cancels it from this one, while the request is under way.
TEST(UpdateCancel, QuittingEndsACheckThatWaitsForASilentServer) {
  using std::chrono::steady_clock;
  const ReleaseKey key;
  SilentServer server;
  std::string authority = (std::filesystem::temp_directory_path() / "ombravel-authority-XXXXXX").string();
  // mkstemp fills in the X's in place, so authority holds the real file name from here on. The
  // Updater is made only after the certificate has been written.
  const int file = ::mkstemp(authority.data());
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, kTestAuthority.data(), kTestAuthority.size()), static_cast<ssize_t>(kTestAuthority.size()));
  ::close(file);
  Updater updater({"https://127.0.0.1:" + std::to_string(server.port) + "/manifest.json", key.publicKeyFile(), authority,
                   "/nowhere/ombravel", "0.18.1"});
  // Filled by the worker and read only after join, so the two threads never touch it at the same
  // time.
  std::optional<Result<Json>> checked;
  // No ASSERT may stand between here and the join: it would leave the function, and destroying a
  // thread that was not joined ends the whole process.
  std::thread worker([&] { checked.emplace(updater.check()); });
  // Without this wait the cancel could come before the connection, and the test would not show
  // that a request already waiting is ended.
  server.acceptOne();
  // Taken after the connection is made, so the time for setting up the request does not count
  // against the limit.
  const auto cancelled = steady_clock::now();
  updater.cancel();
  worker.join();
  std::filesystem::remove(authority);
  // Quitting gives the program 3 seconds in all; the server would have been waited for 15.
  EXPECT_LT(steady_clock::now() - cancelled, std::chrono::seconds(3));
  ASSERT_FALSE(checked->ok());
  EXPECT_EQ(checked->error(), "Ombravel is quitting");
  // Nothing starts afterwards.
  const auto again = updater.check();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Ombravel is quitting");
}

/** Takes events and window calls without any windows. */
struct NoWindows final : Shell {
  void emit(std::string_view, const Json&, std::string_view) override {}
  // Calls back at once with false, so a caller that waits for the answer is not left hanging.
  void deliver(std::string_view, const Json&, std::string_view, std::function<void(bool)> received) override {
    received(false);
  }
  void showMainWindow() override {}
  void hideWindow(std::string_view) override {}
  void startPanel() override {}
};

// Asks through the command router, as a window would. Only a feed address and a key together give
// "feed"; lacking either gives "system".
TEST(UpdateSource, ABuildWithoutFeedOrKeyIsUpdatedByThePackageManager) {
  const ReleaseKey key;
  const struct {
    const char* feed;
    std::string publicKey;
    const char* source;
  } cases[] = {{"https://x/manifest.json", key.publicKeyFile(), "feed"},
               {"", key.publicKeyFile(), "system"},
               {"https://x/manifest.json", "", "system"},
               {"", "", "system"}};
  for (const auto& [feed, publicKey, source] : cases) {
    // Everything is made anew for each row. The router and the other parts are handed on by
    // reference, so they are locals that live until the row's answer has been checked.
    Updater updater({feed, publicKey, "", "/nowhere/ombravel", "0.18.1"});
    CommandRouter router;
    CommandWorker worker;
    NoWindows windows;
    tests::FakeTimer timer;
    QuitHandshake quit(windows, timer, 2, [] {}, [] {});
    std::atomic<bool> relaunch{false};
    registerUpdateCommands(router, updater, worker, quit, relaunch);
    const auto answer = router.dispatch("main", R"({"command":"update_source","args":{}})");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), Json(source)) << feed << " / " << publicKey;
  }
}

class UpdateInstall : public tests::TempFolderTest {};

/** The first 4 KB of this test's own executable: a program to the checks, and quick to sign and write. */
std::string aSmallProgram() {
  std::ifstream file("/proc/self/exe", std::ios::binary);
  // Sized in advance because read fills existing characters and does not lengthen the text.
  std::string start(4096, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  return start;
}

// Each row runs the whole way through check and install, and then looks at the file on disk: the
// new program after a success, the old text after a refusal.
TEST_F(UpdateInstall, OnlyAGoodReleaseReplacesTheProgram) {
  const ReleaseKey key, otherKey;
  const std::string program = aSmallProgram();
  const std::string named = "version:0.19.0 file:ombravel-0.19.0-linux-x86_64";
  const std::string manifestUrl = "https://x/manifest.json", releaseUrl = "https://x/ombravel";
  const struct {
    const char* name;
    // What the fake server gives for the release address: the bytes, or a failure whose message
    // must come through install unchanged.
    Result<std::string> download;
    std::string signature;
    const char* failure;  // null when it is installed
  } cases[] = {
      {"the signed release", program, key.signatureFile(program, true, named), nullptr},
      {"a download that fails", Result<std::string>::failure("Connection reset by peer"),
       key.signatureFile(program, true, named), "Connection reset by peer"},
      {"a file signed with another key", program, otherKey.signatureFile(program, true, named),
       "the update was signed with another key"},
      {"a file other than the one signed", program + "x", key.signatureFile(program, true, named),
       "the update does not match its signature"},
      {"a signed script", std::string("#!/bin/sh\n"), key.signatureFile("#!/bin/sh\n", true, named),
       "the update is not a Linux program"},
  };
  for (const auto& [name, download, signature, failure] : cases) {
    const auto installed = root / "ombravel";
    // Written again for each row, since the first one replaces the file and would otherwise leave
    // its program for the next.
    tests::writeText(installed, "the running program");
    auto https = std::make_unique<tests::FakeHttps>();
    // The manifest carries the whole signature file in base64, although two of its lines are
    // base64 already. The answers are set before the fake is moved into the Updater, after which
    // this pointer is empty.
    https->answer(manifestUrl, R"({"version":"0.19.0","platforms":{"linux-x86_64":{"url":")" + releaseUrl +
                                   R"(","signature":")" + toBase64(asBytes(signature)) + R"("}}})");
    https->answer(releaseUrl, download);
    Updater updater({manifestUrl, key.publicKeyFile(), "", installed, "0.18.1"}, std::move(https));
    // install takes no arguments and works on the release found here, so check has to come first.
    // It reports even the spoilt rows as installable; their faults come to light only in install.
    const auto checked = updater.check();
    ASSERT_TRUE(checked.ok()) << name << ": " << checked.error();
    EXPECT_EQ(checked.value()["installable"], true) << name;
    const Status result = updater.install();
    EXPECT_EQ(result.ok(), failure == nullptr) << name << ": " << result.error();
    if (failure) {
      EXPECT_EQ(result.error(), failure) << name;
    }
    // Compares the whole content, so a partly written file would fail as well as a wrongly
    // replaced one.
    EXPECT_EQ(tests::readText(installed), failure ? "the running program" : program) << name;
  }
}

TEST(ReleaseManifest, GivesThisComputersDownload) {
  const auto release = readManifest(
      R"({"version":"0.19.0","notes":"Faster.","platforms":{"linux-x86_64":{"url":"https://x/o","signature":"aGk="}}})",
      kUpdatePlatform);
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().version, "0.19.0");
  EXPECT_EQ(release.value().notes, "Faster.");
  EXPECT_EQ(release.value().url, "https://x/o");
  // The signature is handed on decoded: "aGk=" is base64 for "hi".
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
  // In turn: an answer that is not JSON, a manifest without a version, one for another platform
  // only, and a signature that is not base64. Each has its own message.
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
