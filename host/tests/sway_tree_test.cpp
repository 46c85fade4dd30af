/*
 * Feeds hand-written window trees to focusedView and checks which view it reports as focused. The
 * tree function wraps the views in the levels around them, and the constants are the views placed
 * inside. Input without a focused view, or that isn't a tree at all, must give an empty result.
 */
#include <gtest/gtest.h>

#include <string>

#include "activity/sway_tree.h"

namespace ombravel::activity {
namespace {

/** A tree as sway 1.7 answers: root → output → workspace → views, tiled in a split and floating. */
std::string tree(const std::string& tiled, const std::string& floating, bool workspaceFocused = false) {
  // Both arguments are JSON list contents and may be empty. Tiled views sit inside container 5 and
  // floating ones directly under the workspace, in a separate list, so a search has to follow both
  // lists.
  return R"({"id":1,"type":"root","focused":false,"nodes":[
    {"id":2,"type":"output","name":"__i3","focused":false,"nodes":[],"floating_nodes":[]},
    {"id":3,"type":"output","name":"HEADLESS-1","focused":false,"nodes":[
      {"id":4,"type":"workspace","name":"1","focused":)" + std::string(workspaceFocused ? "true" : "false") +
         R"(,"nodes":[
        {"id":5,"type":"con","layout":"splitv","focused":false,"nodes":[)" + tiled + R"(],"floating_nodes":[]}],
       "floating_nodes":[)" + floating + R"(]}]}]})";
}

const std::string kEditor = R"({"id":6,"type":"con","focused":true,"pid":4242,"app_id":"org.example.Editor","nodes":[]})";
const std::string kEditorBehind = R"({"id":6,"type":"con","focused":false,"pid":4242,"app_id":"org.example.Editor","nodes":[]})";
const std::string kTerminal = R"({"id":7,"type":"floating_con","focused":true,"pid":99,"app_id":"foot","nodes":[]})";
// Has no app_id, so the name has to come from the class in its window properties.
const std::string kX11Window =
    R"({"id":8,"type":"con","focused":true,"pid":77,"app_id":null,"shell":"xwayland","window_properties":{"class":"Gimp","instance":"gimp"},"nodes":[]})";
// A pid of 0 is to be reported as no pid, while the app_id is still given.
const std::string kNoPid = R"({"id":9,"type":"con","focused":true,"pid":0,"app_id":"ghost","nodes":[]})";

struct Case {
  const char* name;
  std::string json;
  std::optional<int> pid;
  std::optional<std::string> appId;
};

TEST(SwayTree, FindsTheFocusedViewWhereverItSits) {
  const Case cases[] = {
      {"tiled inside a split", tree(kEditor, ""), 4242, "org.example.Editor"},
      {"floating, with a tiled view behind", tree(kEditorBehind, kTerminal), 99, "foot"},
      {"an X11 window: its class", tree(kX11Window, ""), 77, "Gimp"},
      {"a view whose process is unknown", tree(kNoPid, ""), std::nullopt, "ghost"},
  };
  for (const auto& c : cases) {
    const auto view = focusedView(c.json);
    ASSERT_TRUE(view.has_value()) << c.name;
    EXPECT_EQ(view->pid, c.pid) << c.name;
    EXPECT_EQ(view->appId, c.appId) << c.name;
  }
}

TEST(SwayTree, NoViewWhenAWorkspaceOrNothingHasTheFocus) {
  EXPECT_FALSE(focusedView(tree(kEditorBehind, "", /*workspaceFocused=*/true)).has_value());
  EXPECT_FALSE(focusedView(tree(kEditorBehind, "")).has_value());
  // Empty text, text that breaks off and a list instead of an object are all answered with no
  // view.
  EXPECT_FALSE(focusedView("").has_value());
  EXPECT_FALSE(focusedView("{\"nodes\": [").has_value());
  EXPECT_FALSE(focusedView("[1, 2]").has_value());
}

}  // namespace
}  // namespace ombravel::activity
