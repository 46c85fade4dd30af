/*
 * Computes where the tray panel opens from three rectangles: the icon, the panel and the space it
 * may use. panelPosition gives a full corner inside the work area, while panelEdge gives only an
 * edge and a left offset inside the monitor. Both centre the panel on the icon and then clamp it.
 */
#include "lib/panel_placement.h"

#include <algorithm>

namespace ombravel {

namespace {

/** Moves [start, start + length) inside [low, low + room); the low edge wins when it cannot fit. */
int clampInto(int start, int length, int low, int room) { return std::max(low, std::min(start, low + room - length)); }

}  // namespace

PanelCorner panelPosition(std::optional<ScreenArea> icon, PanelSize panel, ScreenArea work) {
  if (!icon) return {clampInto(work.x + work.width - panel.width, panel.width, work.x, work.width), work.y};
  const int centreX = icon->x + icon->width / 2;
  const int centreY = icon->y + icon->height / 2;
  const int alongHorizontalBar = centreX - panel.width / 2;
  const int alongVerticalBar = centreY - panel.height / 2;
  PanelCorner corner;
  // The icon's centre decides which bar holds it. The horizontal tests come first, so a centre
  // outside the work area both ways counts as being in a vertical bar.
  if (centreX < work.x) {
    corner = {work.x, alongVerticalBar};
  } else if (centreX >= work.x + work.width) {
    corner = {work.x + work.width - panel.width, alongVerticalBar};
  } else if (centreY < work.y) {
    corner = {alongHorizontalBar, work.y};
  } else if (centreY >= work.y + work.height) {
    corner = {alongHorizontalBar, work.y + work.height - panel.height};
  } else {
    const int above = icon->y - panel.height;
    // With the work area starting at y 0 and a panel 500 high, an icon at y 700 puts the panel at
    // 200; one at y 300 would give -200, so the panel goes below the icon.
    corner = {alongHorizontalBar, above >= work.y ? above : icon->y + icon->height};
  }
  return {clampInto(corner.x, panel.width, work.x, work.width), clampInto(corner.y, panel.height, work.y, work.height)};
}

PanelEdge panelEdge(std::optional<ScreenArea> icon, PanelSize panel, ScreenArea monitor) {
  if (!icon) return {false, std::max(0, monitor.width - panel.width)};
  // Measured from the monitor's own corner, because the result is a distance from its left edge,
  // not a screen position.
  const int centreX = icon->x + icon->width / 2 - monitor.x;
  const int centreY = icon->y + icon->height / 2 - monitor.y;
  return {centreY >= monitor.height / 2, clampInto(centreX - panel.width / 2, panel.width, 0, monitor.width)};
}

}  // namespace ombravel
