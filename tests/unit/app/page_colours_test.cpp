/*
 * Checks how CSS colour text reported by a page becomes an opaque Rgb, and how colour_text writes
 * one back as lowercase #rrggbb. The second test creates the main window in a FakeShell first,
 * because the accepted colour is applied to that window. It then feeds page_colours_reported its
 * reports and reads three results: the "page-background" setting, the window's background and
 * remembered_page_background.
 */
#include "app/page_colours.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {
namespace {

using shell::Rgb;

TEST(PageColours, OnlyPlainOpaqueColoursAreTaken) {
  struct Case {
    const char* text;
    std::optional<Rgb> colour;
  };
  // rgba is accepted only with alpha 1. Short hex doubles each digit: "#ABC" gives aa, bb, cc. The
  // final case pads a valid colour with many trailing spaces and expects refusal, while two spaces
  // on each side pass.
  const Case cases[] = {
      {"rgb(16, 32, 48)", Rgb{16, 32, 48}},
      {"RGB(255,255,255)", Rgb{255, 255, 255}},
      {"rgba(1, 2, 3, 1)", Rgb{1, 2, 3}},
      {"  rgb(0, 0, 0)  ", Rgb{0, 0, 0}},
      {"#102030", Rgb{0x10, 0x20, 0x30}},
      {"#ABC", Rgb{0xaa, 0xbb, 0xcc}},
      // What shows something behind it, or is not a colour at all.
      {"rgba(0, 0, 0, 0)", std::nullopt},
      {"rgba(10, 20, 30, 0.5)", std::nullopt},
      {"transparent", std::nullopt},
      {"black", std::nullopt},
      {"url(https://evil.example/x.png)", std::nullopt},
      {"linear-gradient(red, blue)", std::nullopt},
      {"rgb(256, 0, 0)", std::nullopt},
      {"rgb(-1, 0, 0)", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3, 4)", std::nullopt},
      {"rgba(1, 2, 3)", std::nullopt},
      {"rgb(1.5, 2, 3)", std::nullopt},
      {"rgb(1, 2, 3", std::nullopt},
      {"#12345", std::nullopt},
      {"#1020300", std::nullopt},
      {"#10203g", std::nullopt},
      {"", std::nullopt},
      {"rgb(1, 2, 3)                                                                   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_css_colour(c.text), c.colour) << c.text;
  // Each channel gets two digits with a leading zero: 0x0a becomes "0a".
  EXPECT_EQ(colour_text(Rgb{0x0a, 0xbc, 0xff}), "#0abcff");
}

TEST(PageColours, TheServicesFirstUsableColourIsKeptAndShown) {
  testing::Recorder recorder;
  testing::FakeShell shell(recorder);
  ASSERT_TRUE(shell.create_window({.label = main_window_label}));
  auto& window = *static_cast<testing::FakeWindow*>(shell.find_window(main_window_label));
  const ServiceOrigin service(*url::parse("https://mirvo.tovrel.ru/#chat"));

  // A transparent body leaves the root's colour to tell.
  page_colours_reported({"https://mirvo.tovrel.ru/#chat", {"rgba(0, 0, 0, 0)", "rgb(16, 32, 48)", "#ffffff"}}, service,
                        shell);
  // The list is tried in order. The zero-alpha rgba is skipped, rgb(16, 32, 48) is taken as
  // #102030, and the later #ffffff is never reached.
  EXPECT_EQ(shell.settings().read("page-background"), "#102030");
  EXPECT_EQ(window.background, (Rgb{16, 32, 48}));
  EXPECT_EQ(remembered_page_background(shell.settings()), (Rgb{16, 32, 48}));

  // Other documents, and reports without a colour, change nothing.
  for (const shell::PageColours& report : {
           // In turn: another origin, the service host over plain http, the local scheme, only
           // unusable colours, and an empty list. None of them may overwrite the stored colour or
           // the window.
           shell::PageColours{"https://frame.example/", {"rgb(255, 0, 0)"}},
           shell::PageColours{"http://mirvo.tovrel.ru/", {"rgb(255, 0, 0)"}},
           shell::PageColours{"mirvo://localhost/", {"rgb(255, 0, 0)"}},
           shell::PageColours{"https://mirvo.tovrel.ru/", {"transparent", "url(x)"}},
           shell::PageColours{"https://mirvo.tovrel.ru/", {}},
       })
    page_colours_reported(report, service, shell);
  EXPECT_EQ(shell.settings().read("page-background"), "#102030");
  EXPECT_EQ(window.background, (Rgb{16, 32, 48}));

  // A value edited into something else is as good as none.
  for (const char* stored : {"rgb(1, 2, 3)", "blue", "#12"}) {
    // Writing the setting directly stands for a value edited by hand. Even "rgb(1, 2, 3)", which
    // parse_css_colour accepts, is refused when read back.
    shell.settings().write("page-background", stored);
    EXPECT_EQ(remembered_page_background(shell.settings()), std::nullopt) << stored;
  }
}

}  // namespace
}  // namespace mirvo
