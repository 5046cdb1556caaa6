/*
 * Checks the embedded asset table against the built front page: its single entry is keyed by the
 * absolute path, is stored smaller than the file, and decodes to the file's exact bytes, while any
 * other key finds nothing.
 */
#include "app/assets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/asset_table.hpp"

namespace mirvo {
namespace {

TEST(Assets, FrontPageDecodesToTheFileItCameFrom) {
  std::ifstream file(MIRVO_DIST_DIR "/index.html", std::ios::binary);
  ASSERT_TRUE(file) << "cannot open " MIRVO_DIST_DIR "/index.html";
  const std::string expected{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The fixed size and trailing newline make sure the comparison runs against the known page and
  // not an empty or different file.
  ASSERT_EQ(expected.size(), 451u);
  ASSERT_EQ(expected.back(), '\n');

  ASSERT_EQ(embedded_assets().size(), 1u);
  EXPECT_EQ(embedded_assets()[0].key, "/index.html");
  EXPECT_LT(embedded_assets()[0].compressed.size(), expected.size());
  EXPECT_EQ(find_asset("/index.html"), expected);
}

TEST(Assets, UnknownKeysFindNothing) {
  for (const char* key : {"", "/", "index.html", "/index", "/INDEX.HTML", "/index.html/"}) {
    EXPECT_EQ(find_asset(key), std::nullopt) << key;
  }
}

}  // namespace
}  // namespace mirvo
