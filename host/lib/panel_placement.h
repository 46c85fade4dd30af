#pragma once
// Where the tray panel opens: beside the bar that holds the tray icon, whole inside the
// monitor's work area (the part that panels and docks leave free). Plain arithmetic, safe
// from any thread.

#include <optional>

namespace ombravel {

/** A rectangle on the screen, in pixels. */
struct ScreenArea {
  int x, y, width, height;
};

struct PanelSize {
  int width, height;
};

struct PanelCorner {
  int x, y;
};

/**
 * The panel's top-left corner. An icon outside the work area sits in a bar that reserves its
 * edge: the panel opens against that edge (above a bottom bar, below a top bar, beside a
 * vertical one), centred on the icon along the bar. An icon inside the work area (a bar
 * that reserves nothing) gets the panel above it, or below when there is no room above.
 * Either way the panel is then moved whole into the work area; without an icon, it opens at
 * the work area's top-right corner.
 */
PanelCorner panelPosition(std::optional<ScreenArea> icon, PanelSize panel, ScreenArea workArea);

/** A panel held against the top or bottom edge of its monitor, where the compositor places it (layer shell). */
struct PanelEdge {
  bool bottom;  // else the top edge
  int left;     // distance from the monitor's left edge
};

/**
 * The edge nearer the icon (a bar at the bottom gets the panel at the bottom; the compositor
 * keeps it clear of the bar), centred on the icon and whole inside the monitor; without an
 * icon, the top-right corner.
 */
PanelEdge panelEdge(std::optional<ScreenArea> icon, PanelSize panel, ScreenArea monitor);

}  // namespace ombravel
