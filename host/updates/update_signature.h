#pragma once
// Checking a release against the program's public key, in the minisign format: Ed25519 over
// the file (or over its BLAKE2b-512 hash for the pre-hashed form), and a second signature
// over that signature and the trusted comment. Safe from any thread.

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace ombravel {

/**
 * Whether `signature` (the text of a .minisig file) signs `file` with `publicKey` (the text of
 * a minisign public key file); on success, the signed trusted comment. The failure says why,
 * in words a person understands.
 */
Result<std::string> verifyRelease(ByteView file, std::string_view signature, std::string_view publicKey);

}  // namespace ombravel
