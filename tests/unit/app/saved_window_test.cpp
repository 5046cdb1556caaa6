#include "app/saved_window.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

using shell::PixelPoint;
using shell::WindowPlacement;

TEST(SavedWindow, FormatsOneLineThatParsesBack) {
  const WindowPlacement placed{.position = PixelPoint{-1920, 40}, .width = 1200, .height = 800, .dpi = 144,
                               .maximized = true};
  EXPECT_EQ(format_saved_window(placed), "x=-1920 y=40 width=1200 height=800 dpi=144 maximized=1");
  const WindowPlacement size_only{.width = 900, .height = 600, .dpi = 96};
  EXPECT_EQ(format_saved_window(size_only), "width=900 height=600 dpi=96 maximized=0");
  for (const WindowPlacement& placement : {placed, size_only})
    EXPECT_EQ(parse_saved_window(format_saved_window(placement)), placement);
}

TEST(SavedWindow, ToleratesSpacingOrderAndFieldsOfALaterVersion) {
  const WindowPlacement expected{.position = PixelPoint{10, 20}, .width = 800, .height = 600, .dpi = 96};
  EXPECT_EQ(parse_saved_window("  maximized=0 dpi=96  height=600 width=800 y=20 x=10 monitor=2 "), expected);
}

TEST(SavedWindow, CorruptOrPartialTextIsIgnored) {
  const char* cases[] = {
      "",
      "garbage",
      "\x01\xff\xfe binary",
      "width=1200 height=800 dpi=96",                            // no maximized
      "x=10 width=1200 height=800 dpi=96 maximized=0",           // x without y
      "y=10 width=1200 height=800 dpi=96 maximized=0",           // y without x
      "x=10 y=20 width=1200 height=800 dpi=96 maximized=0 x=5",  // twice
      "x=10 y=20 width=12OO height=800 dpi=96 maximized=0",
      "x=10 y=20 width=1200 height=800 dpi=96 maximized=yes",
      "x=10 y=20 width=1200 height=800 dpi=96 maximized=2",
      "x=10 y=20 width= height=800 dpi=96 maximized=0",
      "x=10 y=20 width=+1200 height=800 dpi=96 maximized=0",
      "x=10 y=20 width=1200.5 height=800 dpi=96 maximized=0",
      "x=10 y=20 width=0 height=800 dpi=96 maximized=0",
      "x=10 y=20 width=-1200 height=800 dpi=96 maximized=0",
      "x=10 y=20 width=1200 height=800 dpi=0 maximized=0",
      "x=99999999999 y=20 width=1200 height=800 dpi=96 maximized=0",
      "x=10 y=20 width=1200 height=9999999 dpi=96 maximized=0",
      "x=10 y=20 width=1200 height=800 dpi=96 maximized=0 stray",
      "x=10\ty=20 width=1200 height=800 dpi=96 maximized=0",
  };
  for (const char* text : cases) EXPECT_EQ(parse_saved_window(text), std::nullopt) << text;
}

}  // namespace
}  // namespace mirvo
