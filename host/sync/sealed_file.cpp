/*
 * Seals and opens texts with libsodium and derives the key they are sealed with. createSpace()
 * picks a salt and limits, derives a key and seals a known text as the check value; writeSpace()
 * and readSpace() carry that description to and from JSON. unlockSpace() derives the key again and
 * accepts it only if it opens the check value. The caller holds the key and supplies the random
 * bytes.
 */
#include "sync/sealed_file.h"

#include <sodium.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "base/base64.h"

namespace ombravel::sync {

namespace {

/** The first bytes of every sealed file: the format and its version. */
constexpr std::string_view kMagic = "OMBRAVEL-SYNC-1\n";
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::string_view kSpaceFormat = "ombravel sync space";
constexpr int kSpaceVersion = 1;
/** What the check value seals; a passphrase that opens it derives the space's key. */
constexpr std::string_view kCheckText = "ombravel sync space check";
/** The check value is sealed under a name no computer has. */
constexpr std::string_view kCheckDevice = "";
/** Space descriptions are a few hundred bytes. */
constexpr std::size_t kMaxSpaceChars = 64 * 1024;

// The header spells these sizes out without including libsodium; a library with other sizes stops
// the build here instead of overrunning a buffer.
static_assert(kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);

constexpr std::string_view kNotASpace = "The sync folder's description file is damaged or was not written by Ombravel.";
constexpr std::string_view kWrongPassphrase =
    "This passphrase doesn't open the library in the sync folder. Enter the passphrase it was set up with.";

/** What the tag authenticates beside the ciphertext: the format and the computer the file belongs to. */
std::string additionalData(std::string_view device) {
  std::string data(kMagic);
  data.append(device);
  return data;
}

// A missing member reads as null, so the callers' type and value checks refuse it just like a
// wrong one.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json none;
  const auto found = object.find(key);
  return found == object.end() ? none : *found;
}

// Empty stands for a wrong type or malformed base64; readSpace() refuses it through its salt size
// and check tests.
Bytes bytesOf(const nlohmann::json& value) {
  if (!value.is_string()) return {};
  return fromBase64(value.get_ref<const std::string&>()).value_or(Bytes{});
}

// Texts, negative numbers and fractions become 0, which lies below both of libsodium's minimums
// and so is refused by readSpace().
std::uint64_t unsignedOf(const nlohmann::json& value) {
  return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0;
}

/** The key Argon2id derives from the passphrase with the description's salt and limits. */
Result<Key> deriveKey(std::string_view passphrase, const SpaceDescription& space) {
  if (sodium_init() < 0) return Result<Key>::failure("The encryption library couldn't start.");
  Key key{};
  // libsodium gets the salt as a bare pointer and reads kSaltBytes from it, so the description
  // must hold that many; createSpace() and readSpace() see to it.
  const int derived = crypto_pwhash(key.data(), key.size(), passphrase.data(), passphrase.size(), space.salt.data(),
                                    space.opsLimit, static_cast<std::size_t>(space.memLimit), crypto_pwhash_ALG_ARGON2ID13);
  if (derived != 0) return Result<Key>::failure("There isn't enough memory to derive the sync key from the passphrase.");
  return key;
}

}  // namespace

Bytes seal(ByteView plain, const Key& key, std::string_view device, ByteView nonce) {
  // Picks the fastest implementation for this processor (once per process, from any thread);
  // without it the portable one seals the same bytes.
  [[maybe_unused]] const int started = sodium_init();
  const std::string data = additionalData(device);
  // 16 bytes of magic, 24 of nonce, then the ciphertext and 16 of tag: a text of 100 bytes gives
  // 156.
  Bytes sealed(kMagic.size() + kNonceBytes + plain.size() + kTagBytes);
  std::memcpy(sealed.data(), kMagic.data(), kMagic.size());
  // The nonce is copied without a length check, so it must hold kNonceBytes. It must also differ
  // for each text sealed with the same key, as a repeated one would reveal how the texts differ.
  std::memcpy(sealed.data() + kMagic.size(), nonce.data(), kNonceBytes);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kMagic.size() + kNonceBytes, &length, plain.data(), plain.size(),
                                             reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                                             nonce.data(), key.data());
  return sealed;
}

std::optional<std::string> open(ByteView sealed, const Key& key, std::string_view device) {
  const std::size_t header = kMagic.size() + kNonceBytes;
  // The smallest sealed file, that of an empty text, has 16 + 24 + 16 = 56 bytes. Checking this
  // first keeps the comparison below inside the data and the size of `plain` from wrapping below
  // zero.
  if (sealed.size() < header + kTagBytes || sealed.size() > kMaxSealedFileBytes) return std::nullopt;
  if (std::memcmp(sealed.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
  [[maybe_unused]] const int started = sodium_init();
  const std::string data = additionalData(device);
  std::string plain(sealed.size() - header - kTagBytes, '\0');
  unsigned long long length = 0;
  const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, sealed.data() + header, sealed.size() - header,
      reinterpret_cast<const unsigned char*>(data.data()), data.size(), sealed.data() + kMagic.size(), key.data());
  // One result covers another key, another device id and altered bytes: the tag fits none of them,
  // and the buffer is dropped.
  if (opened != 0) return std::nullopt;
  return plain;
}

std::string writeSpace(const SpaceDescription& space) {
  nlohmann::ordered_json json;
  json["format"] = kSpaceFormat;
  json["version"] = kSpaceVersion;
  json["salt"] = toBase64(space.salt);
  json["opsLimit"] = space.opsLimit;
  json["memLimit"] = space.memLimit;
  json["check"] = toBase64(space.check);
  return json.dump(2) + "\n";
}

Result<SpaceDescription> readSpace(std::string_view text) {
  if (text.size() > kMaxSpaceChars) return Result<SpaceDescription>::failure(std::string(kNotASpace));
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || member(json, "format") != kSpaceFormat || member(json, "version") != kSpaceVersion) {
    return Result<SpaceDescription>::failure(std::string(kNotASpace));
  }
  SpaceDescription space{bytesOf(member(json, "salt")), unsignedOf(member(json, "opsLimit")),
                         unsignedOf(member(json, "memLimit")), bytesOf(member(json, "check"))};
  // The limits are checked here, before deriveKey() spends the work and memory they ask for.
  const bool usable = space.salt.size() == kSaltBytes && space.opsLimit >= crypto_pwhash_OPSLIMIT_MIN &&
                      space.opsLimit <= kMaxOpsLimit && space.memLimit >= crypto_pwhash_MEMLIMIT_MIN &&
                      space.memLimit <= kMaxMemLimit && !space.check.empty();
  if (!usable) return Result<SpaceDescription>::failure(std::string(kNotASpace));
  return space;
}

Result<std::pair<SpaceDescription, Key>> createSpace(std::string_view passphrase, ByteView random) {
  // Bytes 0 to 15 of `random` become the salt, 16 to 39 the nonce of the check value. The limits
  // are stored with the space, so it keeps deriving the same key even if libsodium's defaults
  // change.
  SpaceDescription space{Bytes(random.begin(), random.begin() + kSaltBytes), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                         crypto_pwhash_MEMLIMIT_INTERACTIVE, {}};
  auto key = deriveKey(passphrase, space);
  if (!key.ok()) return Result<std::pair<SpaceDescription, Key>>::failure(key.error());
  space.check = seal(asBytes(kCheckText), key.value(), kCheckDevice, random.subspan(kSaltBytes, kNonceBytes));
  return std::pair{std::move(space), key.value()};
}

Result<Key> unlockSpace(std::string_view passphrase, const SpaceDescription& space) {
  auto key = deriveKey(passphrase, space);
  if (!key.ok()) return key;
  // Any passphrase derives some key; only the check value tells whether it is the space's.
  if (open(space.check, key.value(), kCheckDevice) != kCheckText) return Result<Key>::failure(std::string(kWrongPassphrase));
  return key;
}

}  // namespace ombravel::sync
