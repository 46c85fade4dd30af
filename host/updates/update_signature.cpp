/*
 * Parses the key and signature texts into fixed-size structs, then makes two Ed25519 checks with
 * the same key: one over the file or its hash, one over that signature joined with the trusted
 * comment. The parsers return nothing for malformed text, and verifyRelease turns that into a
 * message of its own. The comment is handed back only after both checks pass.
 */
#include "updates/update_signature.h"

#include "base/base64.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace ombravel {

namespace {

constexpr std::size_t kKeyIdSize = 8;

struct PublicKey {
  std::array<std::uint8_t, kKeyIdSize> id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed;
  std::array<std::uint8_t, kKeyIdSize> id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trustedComment;
  std::array<std::uint8_t, crypto_sign_BYTES> globalSignature;
};

// The views point into text, which must outlive them. A final line break adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    found.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return found;
}

std::optional<PublicKey> readPublicKey(std::string_view text) {
  const auto parts = lines(text);
  if (parts.size() < 2 || !parts[0].starts_with("untrusted comment:")) return std::nullopt;
  const auto bytes = fromBase64(parts[1]);
  // Two algorithm bytes, the 8-byte id and the 32-byte key make 42 bytes. The exact size keeps the
  // copies below within bounds.
  if (!bytes || bytes->size() != 2 + kKeyIdSize + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::nullopt;
  }
  PublicKey key;
  std::memcpy(key.id.data(), bytes->data() + 2, kKeyIdSize);
  std::memcpy(key.key.data(), bytes->data() + 2 + kKeyIdSize, key.key.size());
  return key;
}

std::optional<Signature> readSignature(std::string_view text) {
  constexpr std::string_view kTrusted = "trusted comment: ";
  const auto parts = lines(text);
  if (parts.size() < 4 || !parts[0].starts_with("untrusted comment:") || !parts[2].starts_with(kTrusted)) {
    return std::nullopt;
  }
  const auto bytes = fromBase64(parts[1]);
  const auto global = fromBase64(parts[3]);
  // The sizes must be exactly 74 bytes (2 + 8 + 64) and 64 bytes, since the copies below do not
  // check them again.
  if (!bytes || bytes->size() != 2 + kKeyIdSize + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
    return std::nullopt;
  }
  const std::string_view algorithm(reinterpret_cast<const char*>(bytes->data()), 2);
  // The case matters: "Ed" signs the file itself, "ED" its hash.
  if (algorithm != "Ed" && algorithm != "ED") return std::nullopt;
  Signature signature{algorithm == "ED", {}, {}, std::string(parts[2].substr(kTrusted.size())), {}};
  std::memcpy(signature.id.data(), bytes->data() + 2, kKeyIdSize);
  std::memcpy(signature.signature.data(), bytes->data() + 2 + kKeyIdSize, crypto_sign_BYTES);
  std::memcpy(signature.globalSignature.data(), global->data(), crypto_sign_BYTES);
  return signature;
}

}  // namespace

Result<std::string> verifyRelease(ByteView file, std::string_view signatureText, std::string_view publicKeyText) {
  // A repeated call returns 1, which is no failure; only a negative result is.
  if (sodium_init() < 0) return Result<std::string>::failure("the signature check could not start");
  const auto key = readPublicKey(publicKeyText);
  if (!key) return Result<std::string>::failure("the program's update key is damaged");
  const auto signature = readSignature(signatureText);
  if (!signature) return Result<std::string>::failure("the update's signature is damaged");
  if (signature->id != key->id) return Result<std::string>::failure("the update was signed with another key");

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  const std::uint8_t* message = file.data();
  std::size_t length = file.size();
  // The hash takes no key, and its 64 bytes then replace the file as the signed message.
  if (signature->prehashed) {
    crypto_generichash(hash.data(), hash.size(), file.data(), file.size(), nullptr, 0);
    message = hash.data();
    length = hash.size();
  }
  if (crypto_sign_verify_detached(signature->signature.data(), message, length, key->key.data()) != 0) {
    return Result<std::string>::failure("the update does not match its signature");
  }
  // The order is fixed by the format: the 64 signature bytes, then the comment without its prefix.
  // A 30-byte comment makes a 94-byte message. This ties the comment to this one signature, so a
  // comment taken from another release fails.
  Bytes signedComment(signature->signature.begin(), signature->signature.end());
  signedComment.insert(signedComment.end(), signature->trustedComment.begin(), signature->trustedComment.end());
  if (crypto_sign_verify_detached(signature->globalSignature.data(), signedComment.data(), signedComment.size(),
                                  key->key.data()) != 0) {
    return Result<std::string>::failure("the update's signature comment was changed");
  }
  return signature->trustedComment;
}

}  // namespace ombravel
