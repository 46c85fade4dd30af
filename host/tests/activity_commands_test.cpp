/*
 * Checks how an application's name is chosen from its program path and window class, and how the
 * activity commands turn JSON into log and sampler calls. The command tests go through the router
 * with the text a window would send, against a log in a temporary folder and a sampler with fixed
 * answers. Replies are compared as dumped text, so key order and left-out keys count too.
 */
#include <gtest/gtest.h>

#include "activity/activity_commands.h"
#include "activity/app_name.h"
#include "temp_folder.h"

namespace ombravel::activity {
namespace {

TEST(AppName, IsTheProgramFileOrTheWindowClassForInterpreters) {
  // The program file's name wins, except that python and java give way to a window class if there
  // is one. shotwell and nodepad only begin like the interpreters sh and node, so they keep their
  // file names. ".exe" and ".EXE" are cut off, ".Exe" isn't, and a name with nothing left, like an
  // empty class, gives none.
  const struct {
    std::optional<std::string_view> path;
    std::optional<std::string_view> windowClass;
    std::optional<std::string> expected;
  } cases[] = {
      {"/usr/bin/gnome-text-editor", "Gnome-text-editor", "gnome-text-editor"},
      {"C:\\Tools\\Editor.EXE", std::nullopt, "Editor"},
      {"/opt/Editor.exe", std::nullopt, "Editor"},
      {"/opt/Editor.Exe", std::nullopt, "Editor.Exe"},
      {"/opt/.exe", std::nullopt, std::nullopt},
      {"/usr/bin/python3.11", "Meld", "Meld"},
      {"/usr/bin/python3.11", std::nullopt, "python3.11"},
      {"/usr/lib/jvm/bin/java", "jetbrains-idea", "jetbrains-idea"},
      {"/usr/bin/shotwell", "Shotwell", "shotwell"},
      {"/usr/bin/nodepad", "Nodepad", "nodepad"},
      {std::nullopt, "XTerm", "XTerm"},
      {std::nullopt, "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& [path, windowClass, expected] : cases) {
    EXPECT_EQ(appName(path, windowClass), expected) << path.value_or("(none)") << " " << windowClass.value_or("(none)");
  }
}

class StandInSampler final : public platform::ActivitySampler {
 public:
  platform::ActivitySample sample() override { return {1234, std::nullopt}; }
  platform::ActivitySupport support() override { return answer; }
  // Open to change, so a test can alter what support() says after the commands are registered.
  platform::ActivitySupport answer{true, false, std::nullopt};
};

class ActivityCommands : public tests::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    log = std::make_unique<ActivityLog>(root / "Activity");
    registerActivityCommands(router, *log, sampler);
  }
  CommandRouter router;
  StandInSampler sampler;
  std::unique_ptr<ActivityLog> log;
};

TEST_F(ActivityCommands, AnswerInTheShapesTheInterfaceReads) {
  // A sample states a missing app as null, whereas a read leaves the key out.
  EXPECT_EQ(router.dispatch("main", R"({"command":"activity_sample"})").value().dump(), R"({"idleMs":1234,"app":null})");
  EXPECT_EQ(router.dispatch("main", R"({"command":"activity_support"})").value().dump(), R"({"idle":true,"app":false})");
  sampler.answer.appNote = "Switch on the extension.";
  EXPECT_EQ(router.dispatch("main", R"({"command":"activity_support"})").value().dump(),
            R"({"idle":true,"app":false,"appNote":"Switch on the extension."})");
  // The real clock, because the command takes no "now" and the log keeps recent days only.
  const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string start = std::to_string(static_cast<long long>(now) - 60'000);
  const std::string end = std::to_string(static_cast<long long>(now) - 30'000);
  const auto appended = router.dispatch(
      "main", R"({"command":"activity_append","args":{"spans":[{"start":)" + start + R"(,"end":)" + end + R"(,"app":null}]}})");
  ASSERT_TRUE(appended.ok()) << appended.error();
  const auto read = router.dispatch("main", R"({"command":"activity_read","args":{"from":0,"to":)" + std::to_string(now) + "}}");
  ASSERT_TRUE(read.ok()) << read.error();
  // Times come back as floating-point numbers, hence the ".0" after the whole milliseconds sent.
  EXPECT_EQ(read.value().dump(), "[{\"start\":" + start + ".0,\"end\":" + end + ".0}]");
}

TEST_F(ActivityCommands, RefuseMalformedSpansWithoutStoringAny) {
  // In the last list the first span is good and the second isn't; the whole list must be refused,
  // which the missing folder proves below.
  for (const char* spans : {R"([{"start":1,"end":"2"}])", R"([{"start":1}])", R"([{"start":1,"end":2,"app":5}])", "[7]",
                            R"({"start":1,"end":2})", R"([{"start":1,"end":2},{"start":null,"end":3}])"}) {
    const auto result = router.dispatch("main", std::string(R"({"command":"activity_append","args":{"spans":)") + spans + "}}");
    ASSERT_FALSE(result.ok()) << spans;
    EXPECT_NE(result.error().find("`spans` for command `activity_append`"), std::string::npos) << result.error();
  }
  EXPECT_FALSE(std::filesystem::exists(root / "Activity"));
  EXPECT_FALSE(router.dispatch("main", R"({"command":"activity_read","args":{"from":"0","to":1}})").ok());
}

}  // namespace
}  // namespace ombravel::activity
