// The host side of the page bridge: keyed requests from the page's script
// message handler "mirvo" go to the program, and the reply resolves the
// page's postMessage() promise.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/shell.hpp"

namespace mirvo::gtk {

inline constexpr char bridge_handler_name[] = "mirvo";

class BridgeHost {
 public:
  using Dispatch = std::function<shell::CommandReply(const shell::CommandRequest&)>;

  // Registers the handler on the view's content manager. `view` must outlive this.
  BridgeHost(WebKitWebView* view, std::string key, Dispatch dispatch);
  ~BridgeHost();
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);

  WebKitWebView* view_;
  std::string key_;
  Dispatch dispatch_;
  gulong handler_id_ = 0;
};

}  // namespace mirvo::gtk
