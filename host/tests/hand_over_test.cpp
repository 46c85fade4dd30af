/*
 * Checks the one-line messages that ask for activation, with or without a token, or for a timer
 * toggle. handOverMessage writes the first kind and readHandOver reads both, giving nullopt for a
 * text that is not exactly right.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/hand_over.h"

namespace ombravel {
namespace {

/** The token an activate message carries; none for any other message. */
std::optional<std::string> tokenOf(std::string_view message) {
  const auto handOver = readHandOver(message);
  if (!handOver || handOver->ask != HandOver::Ask::Activate) return std::nullopt;
  return handOver->activationToken;
}

TEST(HandOver, ATokenCrossesIntact) {
  // The message adds ten characters to a token, "activate " and the newline, so the last token
  // here makes one a character short of kLongestHandOver.
  const std::string tokens[] = {"26ef22ca889f06bbddf53a2e6f447ce2", "gnome-shell/Ombravel/2217-2-host_TIME1234",
                                std::string(kLongestHandOver - 11, 'k')};
  for (const auto& token : tokens) {
    EXPECT_EQ(tokenOf(handOverMessage(token)), token) << token;
  }
  EXPECT_EQ(handOverMessage("abc"), "activate abc\n");
}

TEST(HandOver, ATokenThatCannotCrossIsLeftOut) {
  // The last token would make a message of exactly kLongestHandOver characters, which is already
  // too long. The request still goes out, without its token.
  const std::string unfit[] = {"", "two words", "line\nbreak", "tab\t", std::string(kLongestHandOver - 10, 'k')};
  for (const auto& token : unfit) {
    EXPECT_EQ(handOverMessage(token), "activate\n") << token;
    EXPECT_EQ(tokenOf(handOverMessage(token)), "") << token;
  }
}

// The closing newline is required, and so is exactly one space before a token.
TEST(HandOver, OnlyWellFormedMessagesAreHeeded) {
  struct Case {
    const char* message;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"activate\n", ""},
      {"activate t0k3n\n", "t0k3n"},
      {"activate", std::nullopt},
      {"activate t0k3n", std::nullopt},
      {"activate \n", std::nullopt},
      {"activate  t0k3n\n", std::nullopt},
      {"activate a b\n", std::nullopt},
      {"activatex\n", std::nullopt},
      {"quit\n", std::nullopt},
      {"toggle-timer\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenOf(c.message), c.token) << c.message;
}

TEST(HandOver, TheTimerToggleIsOneExactMessage) {
  EXPECT_EQ(readHandOver(kToggleTimerMessage), (HandOver{HandOver::Ask::ToggleTimer, {}}));
  for (const char* unfit : {"toggle-timer", "toggle-timer x\n", "toggle-timer\n\n", "toggle-timer \n"}) {
    EXPECT_EQ(readHandOver(unfit), std::nullopt) << unfit;
  }
}

}  // namespace
}  // namespace ombravel
