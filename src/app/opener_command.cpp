/*
 * Builds the page script that turns new-window clicks on web, mail and telephone links into an
 * open_url request over the bridge, and answers that request on the host. The script and the
 * command list the same four schemes. The host checks the arguments again itself rather than
 * relying on the script's filtering, since any page script holding the bridge can send the command
 * with any arguments.
 */
#include "app/opener_command.hpp"

#include <array>
#include <algorithm>

#include "app/permissions.hpp"
#include "shell/json_value.hpp"

namespace mirvo {

// The listener sits on window, and composedPath lets it find an anchor inside shadow trees. A link
// without its own target attribute takes the target of the document's base element.
std::string_view link_click_script() {
  return R"js((function () {
  'use strict';
  var openable = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A') { link = node; break; }
    }
    if (!link || !link.href) return;
    var target = null;
    if (link.hasAttribute('target')) {
      target = link.getAttribute('target');
    } else {
      var base = link.ownerDocument.querySelector('base[target]');
      if (base) target = base.getAttribute('target');
    }
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url = new URL(link.href);
    if (openable.indexOf(url.protocol) < 0) return;
    // A document without the bridge (a frame, where only the top-level page
    // gets it) keeps its click: the web view's own new-window handling applies.
    var bridge = window.__MIRVO_BRIDGE__;
    if (!bridge) return;
    event.preventDefault();
    bridge.invoke('plugin:opener|open_url', { url: url });
  });
})();
)js";
}

shell::CommandReply run_open_url_command(shell::UrlOpener& opener, std::string_view args_json) {
  const auto refuse = [] { return std::unexpected(not_allowed_message(open_url_command)); };
  const auto args = shell::json::parse(args_json);
  // The arguments must be an object with exactly one member, url. An extra member, a missing
  // member and a non-string value all get the same not-allowed text as a refused scheme.
  if (!args || !args->is_object() || args->size() != 1) return refuse();
  const shell::json::Value* address = args->find("url");
  if (!address || !address->is_string()) return refuse();

  const auto url = url::parse(address->string());
  constexpr std::array<std::string_view, 4> openable{"http", "https", "mailto", "tel"};
  // Here scheme has no colon, unlike the script's protocol values. An address that does not parse
  // is refused, and only the parser's re-serialized href reaches the opener, never the page's raw
  // text.
  if (!url || std::ranges::find(openable, url->scheme) == openable.end()) return refuse();

  // An opener failure comes back as its message; success replies with the JSON text null.
  if (auto opened = opener.open_url(url->href()); !opened) return std::unexpected(opened.error().message);
  return std::string("null");
}

}  // namespace mirvo
