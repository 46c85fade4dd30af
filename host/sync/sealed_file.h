#pragma once
// The files in the sync folder, encrypted and authenticated with the space's key
// (XChaCha20-Poly1305), and the space description that says how the key is derived from
// the passphrase (Argon2id). Pure: no files, no clock; the caller passes random bytes in.
// Every call is safe from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace ombravel::sync {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kNonceBytes = 24;
using Key = std::array<std::uint8_t, kKeyBytes>;

/** Far above a library of a hundred thousand entries with a logo; beyond it a file is not a library's. */
constexpr std::size_t kMaxSealedFileBytes = 512u * 1024 * 1024;
/** The most work and memory a space description may ask of Argon2id, so a foreign one can't exhaust the computer. */
constexpr std::uint64_t kMaxOpsLimit = 16;
constexpr std::uint64_t kMaxMemLimit = 1024u * 1024 * 1024;

/**
 * `plain` sealed as the file of computer `device`: a header naming the format, the nonce,
 * then the ciphertext and its tag. The device id is authenticated with it, so a file
 * copied under another computer's name is refused.
 */
Bytes seal(ByteView plain, const Key& key, std::string_view device, ByteView nonce);

/** The plain text of a sealed file, or none when it is damaged, truncated, foreign or sealed with another key. */
std::optional<std::string> open(ByteView sealed, const Key& key, std::string_view device);

/** How the space's key is derived, and the value that tells whether a passphrase derives it. */
struct SpaceDescription {
  Bytes salt;
  std::uint64_t opsLimit = 0;
  std::uint64_t memLimit = 0;
  /** A known text sealed with the key. */
  Bytes check;
};

/** The space description's file in the sync folder, as JSON (nothing secret in it). */
std::string writeSpace(const SpaceDescription& space);
/** The description from its file's text, or the sentence the user sees when it isn't one. */
Result<SpaceDescription> readSpace(std::string_view text);

/** A new space: its description and key. `random` holds kSaltBytes + kNonceBytes bytes. */
Result<std::pair<SpaceDescription, Key>> createSpace(std::string_view passphrase, ByteView random);

/** The key of an existing space, or the sentence the user sees when the passphrase is not the space's. */
Result<Key> unlockSpace(std::string_view passphrase, const SpaceDescription& space);

}  // namespace ombravel::sync
