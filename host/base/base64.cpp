/*
 * Converts with libsodium, which must be initialised first and allows repeated sodium_init calls;
 * if that fails, encoding gives empty text.
 */
#include "base/base64.h"

#include <sodium.h>

namespace ombravel {

std::string toBase64(ByteView bytes) {
  if (sodium_init() < 0) return {};
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

std::optional<Bytes> fromBase64(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Room to spare: four characters hold at most three bytes and get six.
  Bytes bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character without failing, so end is
  // compared too.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace ombravel
