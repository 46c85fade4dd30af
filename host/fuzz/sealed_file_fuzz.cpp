// libFuzzer target for what the sync folder's readers take from other computers: any bytes
// are judged without a crash, as a space description or as a sealed computer's file, and a
// file opens only when it is exactly what its key sealed.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sync/sealed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombravel::sync;
  const ombravel::ByteView bytes(data, size);
  (void)readSpace(std::string_view(reinterpret_cast<const char*>(data), size));
  Key key;
  key.fill(7);
  if (open(bytes, key, "0123456789abcdef")) std::abort();  // nobody sealed these bytes with this key
  // What is sealed opens again to the same bytes.
  const ombravel::Bytes nonce(kNonceBytes, 1);
  const auto opened = open(seal(bytes, key, "0123456789abcdef", nonce), key, "0123456789abcdef");
  if (!opened || std::string_view(*opened) != std::string_view(reinterpret_cast<const char*>(data), size)) std::abort();
  return 0;
}
