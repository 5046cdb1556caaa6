#include "shell/gtk/bridge_host.hpp"

#include "shell/gtk/glib_ptr.hpp"
#include "shell/page_bridge.hpp"

namespace mirvo::gtk {

BridgeHost::BridgeHost(WebKitWebView* view, std::string key, Dispatch dispatch)
    : view_(view), key_(std::move(key)), dispatch_(std::move(dispatch)) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
  handler_id_ = g_signal_connect(manager, signal.c_str(), G_CALLBACK(&BridgeHost::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler_name, nullptr);
}

BridgeHost::~BridgeHost() {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_handler_disconnect(manager, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler(manager, bridge_handler_name);
}

gboolean BridgeHost::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer data) {
  auto* self = static_cast<BridgeHost*>(data);
  std::optional<shell::bridge::Request> request;
  if (jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    request = shell::bridge::parse_request(text.get(), self->key_);
  }
  if (!request) {
    // Not our script's message: nothing is dispatched. The promise is still
    // settled so that the page holds no pending reply forever.
    webkit_script_message_reply_return_error_message(reply, "");
    return TRUE;
  }
  // The bridge script lives in the top-level document only (frames of other
  // hosts never get the key), so the caller is the document that the view
  // reports, not whatever address a message might claim.
  const char* uri = webkit_web_view_get_uri(self->view_);
  shell::CommandRequest command{
      .command = request->command,
      .window_label = "main",
      .webview_label = "main",
      .document_url = uri ? uri : "",
      .args_json = request->args_json,
  };
  std::string answer = shell::bridge::reply_message(request->id, self->dispatch_(command));
  GObjectPtr<JSCValue> reply_value(jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
  webkit_script_message_reply_return_value(reply, reply_value.get());
  return TRUE;
}

}  // namespace mirvo::gtk
