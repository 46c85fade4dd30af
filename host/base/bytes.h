/*
 * Names an owning byte buffer and a non-owning view.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ombravel {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Copies nothing, so the view lasts only as long as the text's storage.
inline ByteView asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace ombravel
