#pragma once
// The focused window in sway's window tree (the JSON answer to its get_tree IPC request).
// Plain parsing, safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace ombravel::activity {

struct FocusedView {
  std::optional<int> pid;
  /** The Wayland app id, or for an X11 window under XWayland its class. */
  std::optional<std::string> appId;
};

/** None when nothing or only a workspace has the focus, or the text is not a tree. */
std::optional<FocusedView> focusedView(std::string_view treeJson);

}  // namespace ombravel::activity
