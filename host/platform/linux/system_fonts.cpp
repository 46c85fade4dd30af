// Finding an installed font through fontconfig, which knows every font of the desktop
// and the characters each one has.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "base/utf8.h"
#include "platform/system_fonts.h"

namespace ombravel::platform {

namespace {

struct CharSetFree {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// Gathers the distinct characters of the text, so "aab" gives a set of two.
std::unique_ptr<FcCharSet, CharSetFree> charactersOf(std::string_view text) {
  std::unique_ptr<FcCharSet, CharSetFree> set(FcCharSetCreate());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t code = utf8::next(text, pos);
    // Left out so that it neither counts as wanted nor keeps a font from covering the whole set.
    if (code != utf8::kReplacement) FcCharSetAddChar(set.get(), code);
  }
  return set;
}

// The interface's PDF writer reads TrueType and OpenType files, collections included;
// not Type 1, bitmap or web fonts.
bool isReadableFontFile(std::string_view path) {
  static constexpr std::array<std::string_view, 4> kExtensions = {".ttf", ".otf", ".ttc", ".otc"};
  if (path.size() < 4) return false;
  // Lowercased before the comparison, so "SANS.TTF" passes too.
  std::string extension(path.substr(path.size() - 4));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

// Picks the readable outline font that has the most of the wanted characters, which need not be
// all of them; none when no such font has even one.
std::optional<FontFace> findSystemFont(std::string_view text) {
  const auto wanted = charactersOf(text);
  if (FcCharSetCount(wanted.get()) == 0) return std::nullopt;
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  // FcFontSort expects a pattern that has been through both substitutions.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The first FcFalse turns trimming off: a trimmed list could lack a readable font merely because
  // an unreadable one before it has the same characters.
  std::unique_ptr<FcFontSet, FontSetFree> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;

  std::optional<FontFace> best;
  FcChar32 bestCount = 0;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    // file and characters will point into the font's pattern, so they are not freed here; the path
    // is copied into the result.
    FcChar8* file = nullptr;
    FcCharSet* characters = nullptr;
    FcBool outline = FcFalse;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
        FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) {
      continue;
    }
    const std::string_view path(reinterpret_cast<const char*>(file));
    if (!isReadableFontFile(path)) continue;
    // Unchecked, since a font without an index keeps the 0 set above.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const FcChar32 count = FcCharSetIntersectCount(wanted.get(), characters);
    // Only a higher count wins, so among equals the better match, sorted earlier, stays. With four
    // characters wanted and counts of 2, 3, 3 and 4, the second font replaces the first, the third
    // is skipped and the fourth ends the search.
    if (count <= bestCount) continue;
    // The upper bits of the index name an instance of a variable font; its file has one face.
    best = FontFace{std::string(path), index & 0xFFFF};
    bestCount = count;
    if (count == FcCharSetCount(wanted.get())) break;
  }
  return best;
}

}  // namespace ombravel::platform
