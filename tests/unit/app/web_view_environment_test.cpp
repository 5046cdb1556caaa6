/*
 * Checks the fixed browser arguments and settings of the embedded web view, and how its data
 * folder path is built from a base directory and a separator.
 */
#include "app/web_view_environment.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

TEST(WebViewEnvironment, FixedValues) {
  const auto env = web_view_environment();
  EXPECT_EQ(env.browser_arguments,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
  // The first switch and its trailing space take 63 characters and the second takes 42, which
  // gives 105; a stray or missing character therefore fails here as well.
  EXPECT_EQ(env.browser_arguments.size(), 105u);
  EXPECT_EQ(env.target_version, "145.0.3800.47");

  const auto& s = env.settings;
  EXPECT_FALSE(s.status_bar);
  EXPECT_FALSE(s.developer_tools);
  EXPECT_TRUE(s.default_context_menus);
  EXPECT_FALSE(s.zoom_control);
  EXPECT_FALSE(s.pinch_zoom);
  EXPECT_FALSE(s.swipe_navigation);
  EXPECT_TRUE(s.scripts);
  EXPECT_TRUE(s.general_autofill);
  EXPECT_TRUE(s.non_client_region_support);
}

TEST(WebViewEnvironment, DataFolderIsTheBaseAndTheIdentifier) {
  EXPECT_EQ(web_view_data_folder("C:\\Users\\u\\AppData\\Local", '\\'), "C:\\Users\\u\\AppData\\Local\\ru.tovrel.mirvo");
  // A base that already ends in the separator does not get a second one.
  EXPECT_EQ(web_view_data_folder("D:\\Redirected\\", '\\'), "D:\\Redirected\\ru.tovrel.mirvo");
  EXPECT_EQ(web_view_data_folder("/home/u/.local/share", '/'), "/home/u/.local/share/ru.tovrel.mirvo");
  // An empty base yields an empty path rather than the bare identifier.
  EXPECT_EQ(web_view_data_folder("", '\\'), "");
}

}  // namespace
}  // namespace mirvo
