// The host side of the page bridge: keyed requests from the script message
// handler "mirvo" of the bridge's isolated world go to the program, and the
// reply resolves that world's postMessage() promise. A request counts only
// when that world saw it come from the top-level document; the document's
// own address, not the view's, is what the program's permission check sees.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo::gtk {

inline constexpr char bridge_handler_name[] = "mirvo";
inline constexpr char bridge_world_name[] = "mirvo-bridge";

// The request that a message from the bridge's world stands for, made in the
// name of the window labelled `window_label`: nothing unless it carries `key`
// and comes from the top-level document, whose own address is the one the
// permission check sees.
struct CreditedRequest {
  std::string id;  // as the page wrote it, for the reply
  shell::CommandRequest command;
};
std::optional<CreditedRequest> credited_request(std::string_view message, std::string_view key,
                                                std::string_view window_label);

class BridgeHost {
 public:
  using Dispatch = std::function<shell::CommandReply(const shell::CommandRequest&)>;

  // Registers the handler on the view's content manager. `view` must outlive
  // this; `window_label` is the label the program gave the view's window.
  BridgeHost(WebKitWebView* view, std::string key, std::string window_label, Dispatch dispatch);
  ~BridgeHost();
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);

  WebKitWebView* view_;
  std::string key_;
  std::string window_label_;
  Dispatch dispatch_;
  gulong handler_id_ = 0;
};

}  // namespace mirvo::gtk
