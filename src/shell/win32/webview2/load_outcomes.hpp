// Turns the ends of the web view's top-level navigations into the program's
// page events: which address each one was for, whether a document arrived,
// and why not.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/all.hpp"

namespace mirvo::webview2 {

// What an error status means for the program.
shell::LoadFailure classify_web_error(COREWEBVIEW2_WEB_ERROR_STATUS status);

// The page event of a finished navigation. A navigation that got an HTTP
// answer brought a document (the runtime counts a 4xx or 5xx page as a
// failure, the program as the service's answer).
shell::PageEvent describe_completion(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http_status,
                                     std::string address);

class LoadOutcomes {
 public:
  // A top-level navigation (or one of its redirects) was decided.
  void started(ICoreWebView2NavigationStartingEventArgs& args);
  // The event of a finished navigation, or nothing for one that the
  // navigation rule refused: the window never left its document then.
  // `current_address` stands in for a navigation that was never seen to start.
  std::optional<shell::PageEvent> completed(ICoreWebView2NavigationCompletedEventArgs& args,
                                            const std::string& current_address);

 private:
  struct Navigation {
    std::string address;  // as first asked for: a retry loads that, not where it was sent
    bool refused = false;
  };
  std::map<UINT64, Navigation> in_flight_;
};

}  // namespace mirvo::webview2
