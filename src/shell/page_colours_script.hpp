// The script that reads what the top-level document paints behind its
// content (shell::PageColours), for engines that run it in a world of its own
// or in the page. It returns an array of three texts, each cut short, since
// the program takes a colour and nothing longer.
#pragma once

namespace mirvo::shell {

inline constexpr char page_colours_script[] = R"js((() => {
  const background = element => element ? getComputedStyle(element).backgroundColor : '';
  const theme = document.querySelector('meta[name="theme-color"]');
  return [background(document.body), background(document.documentElement), theme ? theme.content : '']
      .map(text => String(text).slice(0, 64));
})())js";

}  // namespace mirvo::shell
