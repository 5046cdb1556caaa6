// The main window's web view: engine settings, document-start scripts and the
// guards around zoom (keys, wheel, pinch), file drops and the context menu.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo::gtk {

struct WebViewScripts {
  // Every frame of every document, before its own scripts.
  std::vector<std::string> all_frames;
  // The top-level document only.
  std::vector<std::string> top_frame;
  // The top-level document only, in an isolated script world of that name:
  // the page's scripts can neither reach nor alter what runs there.
  struct Isolated {
    std::string world;
    std::string source;
  };
  std::vector<Isolated> top_frame_isolated;
};

struct WebViewHooks {
  // Whether pages of an origin (or at an address) may show notifications;
  // unset: none may.
  std::function<bool(std::string_view origin)> notifications_allowed;
};

// Creates a floating web view; the caller packs it into its window.
WebKitWebView* create_web_view(WebKitWebContext* context, const WebViewScripts& scripts,
                               const shell::WebViewSettings& settings, WebViewHooks* hooks);

}  // namespace mirvo::gtk
