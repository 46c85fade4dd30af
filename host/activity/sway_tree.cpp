/*
 * Parses the window tree and searches it depth-first, tiled children before floating ones, for a
 * node marked as focused, whose pid and app id become the answer. Members are looked up and
 * type-checked before they are read, so nodes of another shape give no view rather than an
 * exception.
 */
#include "activity/sway_tree.h"

#include <nlohmann/json.hpp>

namespace ombravel::activity {

namespace {

using nlohmann::json;

std::optional<std::string> text(const json& node, const char* key) {
  const auto found = node.find(key);
  // An empty string counts as missing, so an empty app_id lets viewOf fall back to the class.
  if (found == node.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) return std::nullopt;
  return found->get<std::string>();
}

/** Views are the nodes with a pid; outputs, workspaces and split containers have none. */
std::optional<FocusedView> viewOf(const json& node) {
  const auto pid = node.find("pid");
  if (pid == node.end() || !pid->is_number_integer()) return std::nullopt;
  // A pid of 0 or less is left out, yet the node still counts as a view.
  FocusedView view{pid->get<int>() > 0 ? std::optional(pid->get<int>()) : std::nullopt, text(node, "app_id")};
  if (!view.appId) {
    const auto properties = node.find("window_properties");
    if (properties != node.end() && properties->is_object()) view.appId = text(*properties, "class");
  }
  return view;
}

std::optional<FocusedView> findFocused(const json& node) {
  if (!node.is_object()) return std::nullopt;
  const auto focused = node.find("focused");
  // A focused node without a pid yields none, and its children are not searched.
  if (focused != node.end() && focused->is_boolean() && focused->get<bool>()) return viewOf(node);
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto list = node.find(children);
    if (list == node.end() || !list->is_array()) continue;
    for (const auto& child : *list) {
      if (auto view = findFocused(child)) return view;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FocusedView> focusedView(std::string_view treeJson) {
  const json tree = json::parse(treeJson, nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) return std::nullopt;
  return findFocused(tree);
}

}  // namespace ombravel::activity
