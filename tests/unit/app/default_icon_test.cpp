/*
 * Checks icon_to_rgba, which swaps blue and red in each pixel and keeps alpha when any pixel has
 * some; when every alpha is zero the mask decides instead. Monochrome, short or zero-width icons,
 * or ones with neither alpha nor mask, give no image.
 */
#include "app/default_icon.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

TEST(DefaultIcon, ConvertsBgraToRgbaKeepingItsAlpha) {
  // The first pixel's zero alpha stays zero because the second pixel carries alpha 128, so the
  // mask is not consulted.
  const shell::IconBitmap icon{.width = 2, .height = 1, .bgra = {1, 2, 3, 0, 10, 20, 30, 128}, .mask = {1, 1}};
  const auto image = icon_to_rgba(icon);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{3, 2, 1, 0, 30, 20, 10, 128}));
}

TEST(DefaultIcon, WithoutAnyAlphaTheMaskDecides) {
  // Both alphas are zero, so mask 0 makes the first pixel 255 and mask 1 makes the second 0.
  const shell::IconBitmap icon{.width = 2, .height = 1, .bgra = {1, 2, 3, 0, 10, 20, 30, 0}, .mask = {0, 1}};
  const auto image = icon_to_rgba(icon);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{3, 2, 1, 255, 30, 20, 10, 0}));
}

TEST(DefaultIcon, MonochromeOrInconsistentIconsGiveNone) {
  const shell::IconBitmap cases[] = {
      {.width = 2, .height = 2, .bgra = {}, .mask = {0, 0, 0, 0}},         // monochrome
      {.width = 2, .height = 1, .bgra = {1, 2, 3, 4}, .mask = {0, 0}},     // short colour image
      {.width = 1, .height = 1, .bgra = {1, 2, 3, 0}, .mask = {}},         // no alpha and no mask
      {.width = 0, .height = 1, .bgra = {}, .mask = {}},
  };
  for (const auto& icon : cases) EXPECT_FALSE(icon_to_rgba(icon));
}

}  // namespace
}  // namespace mirvo
