#include "lib/json_check.h"

#include <simdjson.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "lib/utf8.h"

namespace ombravel {

namespace {

using nlohmann::json;

/** Longer descriptions (a long "last read" excerpt) are cut, so a toast stays readable. */
constexpr std::size_t kLongestDescription = 300;

/** Takes nlohmann's parse events without building anything; keeps the error, if any. */
struct ErrorCatcher {
  std::optional<std::string> error;
  std::size_t offset = 0;
  bool parseError = false;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& failure) {
    error = failure.what();
    offset = position;
    parseError = dynamic_cast<const json::parse_error*>(&failure) != nullptr;
    return false;
  }
};

static_assert(kParserPadding >= simdjson::SIMDJSON_PADDING);

/**
 * One parser serves every check and keeps its buffers (its padded copy of the text among
 * them) between checks: touching fresh memory costs more than parsing a large store, so
 * a reused parser keeps saves of 10 MB close to the cost of the write itself.
 */
std::mutex sharedParserMutex;
simdjson::dom::parser sharedParser;

/**
 * Texts from this size on get a parser of their own, freed after the parse: the buffers
 * of a parser are about three times the text, too much to keep for a very large store.
 */
constexpr std::size_t kLargestReusedParse = 32 * 1024 * 1024;

bool simdjsonAccepts(std::string_view text) {
  std::lock_guard lock(sharedParserMutex);
  return sharedParser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).error() == simdjson::SUCCESS;
}

/** "line L, column C" after reading `consumed` bytes, counted as nlohmann counts them. */
std::string position(std::string_view text, std::size_t consumed) {
  const std::string_view read = text.substr(0, consumed);
  const auto lines = std::count(read.begin(), read.end(), '\n');
  const std::size_t lastBreak = read.rfind('\n');
  const std::size_t column = lastBreak == std::string_view::npos ? consumed : consumed - lastBreak - 1;
  return "line " + std::to_string(lines + 1) + ", column " + std::to_string(column);
}

/** The message without nlohmann's "[json.exception.…] " lead, as valid and short UTF-8. */
std::string tidy(std::string_view message) {
  if (message.starts_with("[json.exception.")) message.remove_prefix(message.find("] ") + 2);
  std::string text = utf8::repaired(message);
  if (text.size() <= kLongestDescription) return text;
  std::size_t cut = kLongestDescription;
  while ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "…";
}

std::optional<std::string> nlohmannError(std::string_view text) {
  ErrorCatcher catcher;
  json::sax_parse(text.begin(), text.end(), &catcher);
  if (catcher.error) {
    if (catcher.parseError) return tidy(*catcher.error);
    // Other failures (a number too large for a double) carry no position of their own.
    return "parse error at " + position(text, catcher.offset) + ": " + tidy(*catcher.error);
  }
  // nlohmann stops at a NUL byte as if the text ended there, but JSON allows none.
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    return "parse error at " + position(text, nul + 1) + ": unexpected NUL character; expected end of input";
  }
  return std::nullopt;
}

}  // namespace

std::size_t nestingDepth(std::string_view json, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size() && deepest <= limit; ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

bool isValidUtf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

std::string paddedForParsing(std::string_view text) {
  std::string padded;
  padded.reserve(text.size() + kParserPadding);
  padded.append(text);
  return padded;
}

bool readJson(const std::string& text, std::size_t deepest, const std::function<void(const simdjson::dom::element&)>& read) {
  std::lock_guard lock(sharedParserMutex);
  simdjson::dom::parser once;
  simdjson::dom::parser& parser = text.size() < kLargestReusedParse ? sharedParser : once;
  if (parser.max_depth() != deepest &&
      parser.allocate(std::max(parser.capacity(), text.size()), deepest) != simdjson::SUCCESS) {
    return false;
  }
  const bool padded = text.capacity() - text.size() >= kParserPadding;
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), /*realloc_if_needed=*/!padded).get(root) != simdjson::SUCCESS) return false;
  read(root);
  return true;
}

std::optional<std::string> jsonSyntaxError(std::string_view text) {
  if (simdjsonAccepts(text)) return std::nullopt;
  // simdjson also refuses valid JSON it cannot represent (nesting deeper than 1024, integers
  // beyond 64 bits, a leading byte order mark), so the slower parser decides and describes.
  return nlohmannError(text);
}

}  // namespace ombravel
