#pragma once
// Standard Base64: byte strings cross the command channel in it, and signatures and keys
// are written in it. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace ombravel {

std::string toBase64(ByteView bytes);
/** The bytes, or none when the text is not standard Base64 with its padding. */
std::optional<Bytes> fromBase64(std::string_view text);

}  // namespace ombravel
