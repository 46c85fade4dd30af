#pragma once
// The computer's own fonts, for characters the invoice typefaces lack.

#include <optional>
#include <string>
#include <string_view>

namespace ombravel::platform {

/** One face of a font file: in a collection (.ttc, .otc) the face's index, else 0. */
struct FontFace {
  std::string path;
  int index = 0;
};

/**
 * The installed TrueType or OpenType outline font that has the most of the characters of
 * the UTF-8 text, in the desktop's order of preference among equals; nothing when no font
 * has any of them. Safe from any thread.
 */
std::optional<FontFace> findSystemFont(std::string_view text);

}  // namespace ombravel::platform
