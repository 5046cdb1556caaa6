#include "app/window_placement.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mirvo {
namespace {

using shell::MonitorArea;
using shell::PixelPoint;
using shell::WindowPlacement;

constexpr shell::LogicalSize minimum{380, 520};

// A 1920 x 1080 primary monitor with a 40 px task bar at the bottom, and a
// second one to its right.
const MonitorArea primary{.work_area = {0, 0, 1920, 1040}, .dpi = 96};
const MonitorArea right_hand{.work_area = {1920, 0, 2560, 1400}, .dpi = 96};

WindowPlacement at(int x, int y, int width, int height, int dpi = 96, bool maximized = false) {
  return {.position = PixelPoint{x, y}, .width = width, .height = height, .dpi = dpi, .maximized = maximized};
}

TEST(RestoredPlacement, FollowsTheMonitorsOrFallsBackToTheDefaultWindow) {
  struct Case {
    const char* name;
    std::optional<WindowPlacement> saved;
    std::vector<MonitorArea> monitors;
    std::optional<WindowPlacement> expected;  // nothing: the default centred window
  };
  const std::vector<Case> cases{
      {"first start", std::nullopt, {primary}, std::nullopt},
      {"on the monitor", at(100, 80, 1000, 700), {primary}, at(100, 80, 1000, 700)},
      {"maximized, with its normal rectangle", at(100, 80, 1000, 700, 96, true), {primary},
       at(100, 80, 1000, 700, 96, true)},
      {"on the second monitor", at(2100, 200, 1200, 800), {primary, right_hand}, at(2100, 200, 1200, 800)},
      // Half of it on each monitor is still all on screen.
      {"across two monitors", at(1320, 100, 1200, 800), {primary, right_hand}, at(1320, 100, 1200, 800)},
      {"second monitor removed", at(2100, 200, 1200, 800), {primary}, std::nullopt},
      {"second monitor now on the left", at(2100, 200, 1200, 800),
       {primary, {.work_area = {-2560, 0, 2560, 1400}, .dpi = 96}}, std::nullopt},
      {"three fifths on screen", at(-400, 100, 1000, 700), {primary}, at(-400, 100, 1000, 700)},
      {"two fifths on screen", at(-600, 100, 1000, 700), {primary}, std::nullopt},
      {"exactly half on screen", at(-500, 100, 1000, 700), {primary}, std::nullopt},
      {"under the task bar", at(100, 1000, 1000, 700), {primary}, std::nullopt},
      {"far away", at(100000, -100000, 1000, 700), {primary}, std::nullopt},
      {"no monitor known", at(100, 80, 1000, 700), {}, std::nullopt},
      {"empty rectangle", at(100, 80, 0, 700), {primary}, std::nullopt},
      {"no density", at(100, 80, 1000, 700, 0), {primary}, std::nullopt},
      // The minimum holds, and the work area bounds the size.
      {"smaller than the minimum", at(100, 80, 200, 300), {primary}, at(100, 80, 380, 520)},
      {"larger than the work area", at(0, 0, 2500, 1300), {primary}, at(0, 0, 1920, 1040)},
      {"screen resolution lowered", at(0, 0, 1800, 1000), {{.work_area = {0, 0, 1366, 728}, .dpi = 96}},
       at(0, 0, 1366, 728)},
      // Without a position the desktop places the window; the primary monitor bounds the size.
      {"no position", WindowPlacement{.width = 2500, .height = 700, .dpi = 96, .maximized = true},
       {primary, right_hand}, WindowPlacement{.width = 1920, .height = 700, .dpi = 96, .maximized = true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restored_placement(c.saved, c.monitors, minimum), c.expected) << c.name;
  }
}

// Windows measures in physical pixels: a rectangle taken at one density keeps
// its logical size at another.
TEST(RestoredPlacement, KeepsTheLogicalSizeAcrossADensityChange) {
  const MonitorArea at_150{.work_area = {0, 0, 2880, 1640}, .dpi = 144};
  const MonitorArea at_200{.work_area = {0, 0, 3840, 2100}, .dpi = 192};
  const MonitorArea same_at_100{.work_area = {0, 0, 3840, 2100}, .dpi = 96};
  struct Case {
    const char* name;
    WindowPlacement saved;
    std::vector<MonitorArea> monitors;
    WindowPlacement expected;
  };
  const std::vector<Case> cases{
      {"100 % to 150 %", at(100, 80, 1000, 700, 96), {at_150}, at(100, 80, 1500, 1050, 144)},
      {"200 % to 100 %", at(200, 100, 2400, 1600, 192), {same_at_100}, at(200, 100, 1200, 800, 96)},
      {"rounded to the nearest pixel", at(0, 0, 1001, 701, 96), {at_150}, at(0, 0, 1502, 1052, 144)},
      // The minimum is logical, so it grows with the density.
      {"minimum at 200 %", at(0, 0, 380, 520, 96), {at_200}, at(0, 0, 760, 1040, 192)},
      {"minimum wins over a shrink", at(0, 0, 700, 1000, 192), {primary}, at(0, 0, 380, 520, 96)},
      // Grown, it would mostly leave the monitor, so it moves back into the work area.
      {"grown past the edge", at(2000, 1000, 1200, 600, 96), {at_150}, at(1080, 740, 1800, 900, 144)},
      // The density of the monitor that holds most of the window counts.
      {"the monitor with most of it", at(1500, 0, 1000, 700, 96),
       {primary, {.work_area = {1920, 0, 3840, 2100}, .dpi = 192}}, at(1500, 0, 2000, 1400, 192)},
      {"size only", WindowPlacement{.width = 1000, .height = 700, .dpi = 96}, {at_150},
       WindowPlacement{.width = 1500, .height = 1050, .dpi = 144}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restored_placement(c.saved, c.monitors, minimum), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace mirvo
