// Downloads as each engine reports them: WebKitGTK names the starting
// document (Referer) and where a navigation's answer was to be shown
// (Sec-Fetch-Dest); WebView2 names only the address, and the host reports the
// frames' navigations, the service page's own reports and the context menu.
#include "app/download_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace mirvo {
namespace {

using namespace std::chrono_literals;
using shell::DownloadAnswer;
using shell::DownloadClue;
using shell::DownloadClueKind;
using shell::DownloadStart;
using shell::FrameKind;

const ServiceOrigin service(*url::parse("https://mirvo.tovrel.ru/#chat"));
const shell::PageRequester service_top{.frame = FrameKind::top, .document = "https://mirvo.tovrel.ru/#chat"};

constexpr auto save = DownloadAnswer::save;
constexpr auto ask = DownloadAnswer::ask_where;
constexpr auto refuse = DownloadAnswer::refuse;

// One step of a page's life: the clock moves on, then a clue or a download.
struct Step {
  std::chrono::milliseconds after = 0ms;
  std::variant<DownloadClue, DownloadStart> event;
  DownloadAnswer expected = refuse;  // for a download
};

Step clue(DownloadClueKind kind, std::string address = {}, shell::PageRequester requester = service_top,
          std::chrono::milliseconds after = 0ms) {
  return {after, DownloadClue{kind, std::move(address), std::move(requester)}};
}

Step download(std::string address, DownloadAnswer expected, FrameKind frame = FrameKind::unknown,
              std::string initiator = {}, std::chrono::milliseconds after = 0ms) {
  return {after, DownloadStart{std::move(address), frame, std::move(initiator)}, expected};
}

Step download_after(std::chrono::milliseconds after, std::string address, DownloadAnswer expected) {
  return download(std::move(address), expected, FrameKind::unknown, {}, after);
}

void play(const char* name, const std::vector<Step>& steps, const ServiceOrigin& origin = service) {
  DownloadRule rule(origin);
  auto now = DownloadRule::Clock::time_point{} + 1h;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    now += steps[i].after;
    if (const auto* c = std::get_if<DownloadClue>(&steps[i].event)) {
      rule.note(*c, now);
    } else {
      const auto& d = std::get<DownloadStart>(steps[i].event);
      EXPECT_EQ(rule.decide(d, now), steps[i].expected) << name << ", step " << i << ": " << d.address;
    }
  }
}

constexpr const char* file = "https://mirvo.tovrel.ru/files/1";

TEST(DownloadRule, TheEnginesStarterDecidesWhereItNamesOne) {
  // WebKitGTK: the Referer is the starting document, and Sec-Fetch-Dest says
  // where a navigation's answer was to be shown.
  struct Case {
    const char* address;
    FrameKind frame;
    const char* initiator;
    DownloadAnswer answer;
  };
  const Case cases[] = {
      {file, FrameKind::unknown, "https://mirvo.tovrel.ru/rooms/1", save},  // an <a download> of the service's page
      {file, FrameKind::top, "https://mirvo.tovrel.ru/", save},             // the top-level document's attachment
      {file, FrameKind::child, "https://mirvo.tovrel.ru/", refuse},         // shown in a frame of the service's origin
      {file, FrameKind::unknown, "https://other.example/frame", refuse},
      {file, FrameKind::child, "https://other.example/frame", refuse},
      // A clicked frame that sends the top to the service's attachment.
      {file, FrameKind::top, "https://other.example/frame", refuse},
      {file, FrameKind::unknown, "https://mirvo.tovrel.ru:8443/", refuse},
      {file, FrameKind::unknown, "http://mirvo.tovrel.ru/", refuse},
      {file, FrameKind::unknown, "https://mirvo.tovrel.ru.other.example/", refuse},
      {file, FrameKind::unknown, "not a url", refuse},
      // Nothing names the starter (a no-referrer policy, WebView2): not the service's.
      {file, FrameKind::unknown, "", refuse},
      {file, FrameKind::top, "", refuse},
      // A blob: names the origin that made it.
      {"blob:https://mirvo.tovrel.ru/0b6f3c1e", FrameKind::unknown, "", save},
      {"blob:https://other.example/0b6f3c1e", FrameKind::unknown, "", refuse},
      {"blob:https://mirvo.tovrel.ru/0b6f3c1e", FrameKind::unknown, "https://other.example/frame", refuse},
      {"blob:https://mirvo.tovrel.ru/0b6f3c1e", FrameKind::child, "", refuse},
      {"blob:null/0b6f3c1e", FrameKind::unknown, "", refuse},
      {"data:text/plain,x", FrameKind::unknown, "", refuse},
  };
  for (const Case& c : cases) play(c.initiator, {download(c.address, c.answer, c.frame, c.initiator)});
  // Over plain http anyone on the network could answer for the host.
  play("plain service",
       {download("http://chat.example/f", refuse, FrameKind::top, "http://chat.example/"),
        download("blob:http://chat.example/0b6f", refuse)},
       *ServiceOrigin::of("http://chat.example/"));
}

TEST(DownloadRule, TheServicesTopDocumentVouchesForEachOfItsDownloadsOnce) {
  const char* data = "data:text/calendar,BEGIN:VCALENDAR";
  play("once per report", {clue(DownloadClueKind::page_started, data), download(data, save), download(data, refuse)});
  play("its own top-level navigation", {clue(DownloadClueKind::page_started, file),
                                        download(file, save, FrameKind::top), download(file, refuse, FrameKind::top)});
  // Reports of anyone else count for nothing: a frame, another origin, the
  // service's page framed inside another.
  for (const shell::PageRequester& other : {
           shell::PageRequester{FrameKind::child, "https://mirvo.tovrel.ru/"},
           shell::PageRequester{FrameKind::top, "https://other.example/"},
           shell::PageRequester{FrameKind::top, "https://mirvo.tovrel.ru:8443/"},
       })
    play(other.document.c_str(), {clue(DownloadClueKind::page_started, file, other), download(file, refuse)});
  // A named starter outweighs a report: the service linked to the file, a frame fetched it.
  play("named starter", {clue(DownloadClueKind::page_started, file),
                         download(file, refuse, FrameKind::unknown, "https://other.example/")});
  // A refused download uses the report of another address up no more than its own.
  play("report kept", {clue(DownloadClueKind::page_started, file), download("https://mirvo.tovrel.ru/files/2", refuse),
                       download(file, save)});
}

TEST(DownloadRule, AFramesNavigationIsRefusedInEitherEventOrder) {
  // WebView2 reports the frame's navigation first; whether the navigation
  // completes before or after the download no longer matters: it is kept.
  play("frame download", {clue(DownloadClueKind::frame_navigation, "https://other.example/drive-by.exe"),
                          download("https://other.example/drive-by.exe", refuse)});
  play("service's own address, vouched for too",
       {clue(DownloadClueKind::page_started, file), clue(DownloadClueKind::frame_navigation, file),
        download(file, refuse), download(file, save)});
  play("a frame that showed the file first", {clue(DownloadClueKind::frame_navigation, file),
                                              clue(DownloadClueKind::frame_navigation, "https://other.example/"),
                                              clue(DownloadClueKind::page_started, file), download(file, refuse)});
  play("a menu allowance survives a frame's refusal",
       {clue(DownloadClueKind::menu_target, "https://cdn.example/a.png"), clue(DownloadClueKind::menu_shown),
        clue(DownloadClueKind::frame_navigation, "https://cdn.example/a.png"),
        download("https://cdn.example/a.png", refuse), download("https://cdn.example/a.png", ask)});
}

TEST(DownloadRule, TheContextMenuAllowsOneDownloadOfItsTargetForAFewSeconds) {
  const std::string image = "https://cdn.example/image.png";
  const auto target = [&](std::chrono::milliseconds after = 0ms) {
    return clue(DownloadClueKind::menu_target, image, service_top, after);
  };
  const auto shown = [](std::chrono::milliseconds after = 0ms) {
    return clue(DownloadClueKind::menu_shown, {}, {}, after);
  };
  const auto late = DownloadRule::menu_allowance_lifetime + 1ms;
  play("chosen", {target(), shown(), download_after(1s, image, ask)});
  play("either report first", {shown(), target(300ms), download(image, ask)});
  play("used up", {target(), shown(), download(image, ask), download(image, refuse)});
  play("expired", {target(), shown(), download_after(late, image, refuse)});
  play("other target", {target(), shown(), download("https://cdn.example/other.png", refuse), download(image, ask)});
  play("refused download uses nothing",
       {target(), shown(), download(image, refuse, FrameKind::child), download(image, ask)});
  play("closed without a choice", {target(), shown(), clue(DownloadClueKind::menu_closed), download(image, refuse)});
  play("a frame cannot close it",
       {target(), shown(), clue(DownloadClueKind::menu_closed, {}, {FrameKind::child, "https://other.example/"}),
        download(image, ask)});
  play("the page's report alone", {target(), download(image, refuse)});
  play("the engine's menu alone (over a frame)", {shown(), download(image, refuse)});
  play("reports of two menus", {target(), shown(late), download(image, refuse)});
  play("a menu over nothing to save", {clue(DownloadClueKind::menu_target, ""), shown(), download(image, refuse)});
  play("a later menu replaces the allowance",
       {target(), shown(), clue(DownloadClueKind::menu_target, "https://cdn.example/b.png"), shown(),
        download(image, refuse), download("https://cdn.example/b.png", ask)});
  play("reported by a frame",
       {clue(DownloadClueKind::menu_target, image, {FrameKind::child, "https://mirvo.tovrel.ru/"}), shown(),
        download(image, refuse)});
  // The backend's own menu entry is the choice itself (WebKitGTK).
  play("chosen entry", {clue(DownloadClueKind::menu_chosen, image, {}), download(image, ask), download(image, refuse)});
  play("chosen entry expires", {clue(DownloadClueKind::menu_chosen, image, {}), download_after(late, image, refuse)});
}

}  // namespace
}  // namespace mirvo
