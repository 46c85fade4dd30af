/*
 * Checks the arithmetic that puts a tray panel near its icon, using plain rectangles and no real
 * screen. One table expects an x and y corner from panelPosition, which must keep the panel inside
 * the work area; the other expects a choice of top or bottom plus a left offset from panelEdge.
 * Both centre the panel on the icon, clamp it at the borders, and fall back to the top right when
 * no icon is known.
 */
#include <gtest/gtest.h>

#include <optional>

#include "lib/panel_placement.h"

namespace ombravel {
namespace {

constexpr PanelSize kPanel{360, 520};
constexpr ScreenArea kFullScreen{0, 0, 1280, 800};
// The 30 units missing from the height are the bar; the side bars below take 48 from the width
// instead.
constexpr ScreenArea kAboveBottomBar{0, 0, 1280, 770};
constexpr ScreenArea kBelowTopBar{0, 30, 1280, 770};
constexpr ScreenArea kRightOfLeftBar{48, 0, 1232, 800};
constexpr ScreenArea kLeftOfRightBar{0, 0, 1232, 800};

// One row of the corner table; the name is what a failure prints.
struct Placement {
  const char* name;
  std::optional<ScreenArea> icon;  // a zero size where the tray reports only the click point
  ScreenArea workArea;
  PanelSize panel;
  PanelCorner expected;
};

TEST(PanelPlacement, StaysWholeInsideTheWorkArea) {
  // Bottom bar, middle: the icon's centre is 600 + 12 = 612, so x is 612 - 180 = 432, and y is 770
  // - 520 = 250. In the right corner 1260 - 180 = 1080 is clamped to 1280 - 360 = 920. Beside a
  // left bar the panel is centred vertically: 400 + 12 - 260 = 152. With no reserved bar it sits
  // against the icon: 790 - 520 = 270 above, 4 + 24 = 28 below. A panel that does not fit starts
  // at the area's origin.
  const Placement cases[] = {
      {"bottom bar, right corner", ScreenArea{1260, 785, 0, 0}, kAboveBottomBar, kPanel, {920, 250}},
      {"bottom bar, left corner", ScreenArea{10, 785, 0, 0}, kAboveBottomBar, kPanel, {0, 250}},
      {"bottom bar, middle", ScreenArea{600, 772, 24, 24}, kAboveBottomBar, kPanel, {432, 250}},
      {"top bar, right corner", ScreenArea{1250, 3, 24, 24}, kBelowTopBar, kPanel, {920, 30}},
      {"top bar, left corner", ScreenArea{0, 0, 24, 24}, kBelowTopBar, kPanel, {0, 30}},
      {"left bar, bottom", ScreenArea{12, 770, 24, 24}, kRightOfLeftBar, kPanel, {48, 280}},
      {"left bar, top", ScreenArea{12, 10, 24, 24}, kRightOfLeftBar, kPanel, {48, 0}},
      {"left bar, middle", ScreenArea{12, 400, 24, 24}, kRightOfLeftBar, kPanel, {48, 152}},
      {"right bar, middle", ScreenArea{1244, 400, 24, 24}, kLeftOfRightBar, kPanel, {872, 152}},
      {"bar reserving nothing: above the icon", ScreenArea{600, 790, 0, 0}, kFullScreen, kPanel, {420, 270}},
      {"bar reserving nothing: below an icon at the top", ScreenArea{600, 4, 24, 24}, kFullScreen, kPanel, {432, 28}},
      {"bar reserving nothing: left corner", ScreenArea{5, 790, 0, 0}, kFullScreen, kPanel, {0, 270}},
      {"second monitor, bottom bar", ScreenArea{1290, 1060, 0, 0}, ScreenArea{1280, 0, 1920, 1050}, kPanel, {1280, 530}},
      {"no icon yet: top-right corner", std::nullopt, kFullScreen, kPanel, {920, 0}},
      {"no icon yet, top bar", std::nullopt, kBelowTopBar, kPanel, {920, 30}},
      {"panel larger than the work area", ScreenArea{100, 790, 0, 0}, ScreenArea{0, 0, 300, 400}, kPanel, {0, 0}},
  };
  for (const auto& placement : cases) {
    SCOPED_TRACE(placement.name);
    const PanelCorner corner = panelPosition(placement.icon, placement.panel, placement.workArea);
    EXPECT_EQ(corner.x, placement.expected.x);
    EXPECT_EQ(corner.y, placement.expected.y);
  }
}

// The left offset counts from the monitor's own edge, not from the desktop's origin: on the second
// monitor 1890 - 180 - 1290 = 420.
TEST(PanelPlacement, OnAnEdgeTheNearerOneCentredOnTheIcon) {
  struct Case {
    const char* name;
    std::optional<ScreenArea> icon;
    ScreenArea monitor;
    PanelEdge expected;
  };
  // An icon in the lower part of the monitor gives bottom = true, one in the upper part false. The
  // offset is clamped to 0 and to 1280 - 360 = 920.
  const Case cases[] = {
      {"bottom bar, middle", ScreenArea{600, 785, 0, 0}, kFullScreen, {true, 420}},
      {"bottom bar, right corner", ScreenArea{1270, 785, 0, 0}, kFullScreen, {true, 920}},
      {"top bar, left corner", ScreenArea{4, 4, 24, 24}, kFullScreen, {false, 0}},
      {"top bar, middle", ScreenArea{628, 0, 24, 30}, kFullScreen, {false, 460}},
      {"second monitor, bottom bar", ScreenArea{1290 + 600, 1040, 0, 0}, ScreenArea{1290, 0, 1920, 1050}, {true, 420}},
      {"no icon yet: top-right corner", std::nullopt, kFullScreen, {false, 920}},
      {"panel wider than the monitor", ScreenArea{100, 790, 0, 0}, ScreenArea{0, 0, 300, 400}, {true, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PanelEdge edge = panelEdge(c.icon, kPanel, c.monitor);
    EXPECT_EQ(edge.bottom, c.expected.bottom);
    EXPECT_EQ(edge.left, c.expected.left);
  }
}

}  // namespace
}  // namespace ombravel
