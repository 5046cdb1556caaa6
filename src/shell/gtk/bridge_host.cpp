#include "shell/gtk/bridge_host.hpp"

#include "shell/gtk/glib_ptr.hpp"
#include "shell/page_bridge.hpp"

namespace mirvo::gtk {

BridgeHost::BridgeHost(WebKitWebView* view, std::string key, std::string window_label, Dispatch dispatch)
    : view_(view), key_(std::move(key)), window_label_(std::move(window_label)), dispatch_(std::move(dispatch)) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
  handler_id_ = g_signal_connect(manager, signal.c_str(), G_CALLBACK(&BridgeHost::on_message), this);
  // Registered in the isolated world only: no page world, of the top-level
  // document or of any frame, has window.webkit.messageHandlers.mirvo.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler_name,
                                                                         bridge_world_name);
}

BridgeHost::~BridgeHost() {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_handler_disconnect(manager, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager, bridge_handler_name,
                                                                         bridge_world_name);
}

std::optional<CreditedRequest> credited_request(std::string_view message, std::string_view key,
                                                std::string_view window_label) {
  auto request = shell::bridge::parse_request(message, key);
  // A frame never runs the bridge's world script; should one ever get it,
  // the world's own window === top still tells it apart.
  if (!request || !request->document || !request->document->top_level) return std::nullopt;
  std::string document_url = std::move(request->document->url);
  std::string id = request->id;
  return CreditedRequest{
      .id = std::move(id),
      .command = shell::bridge::command_request(std::move(*request), window_label, std::move(document_url)),
  };
}

gboolean BridgeHost::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer data) {
  auto* self = static_cast<BridgeHost*>(data);
  std::optional<CreditedRequest> request;
  if (jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    request = credited_request(text.get(), self->key_, self->window_label_);
  }
  if (!request) {
    // Not our script's message, or not the top-level document's: nothing is
    // dispatched. The promise is still settled so that the page holds no
    // pending reply forever.
    webkit_script_message_reply_return_error_message(reply, "");
    return TRUE;
  }
  std::string answer = shell::bridge::reply_message(request->id, self->dispatch_(request->command));
  GObjectPtr<JSCValue> reply_value(jsc_value_new_string(jsc_value_get_context(value), answer.c_str()));
  webkit_script_message_reply_return_value(reply, reply_value.get());
  return TRUE;
}

}  // namespace mirvo::gtk
