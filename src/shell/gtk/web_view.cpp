#include "shell/gtk/web_view.hpp"

#include <gdk/gdkkeysyms.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/web_environment.hpp"

namespace mirvo::gtk {
namespace {

// WebKit answers Notification.requestPermission() with "denied" unless it is
// called during a user gesture, even where the permission is already granted;
// a page that asks once at start-up would then turn its notifications off.
// A decided permission is answered at once, as other engines do; an undecided
// one still goes to the engine (and to the permission-request handler).
constexpr const char* decided_permission_script = R"js((() => {
  if (typeof Notification !== 'function') return;
  const ask = Notification.requestPermission;
  Object.defineProperty(Notification, 'requestPermission', {configurable: true, writable: true,
    value: function requestPermission(callback) {
      const decided = Notification.permission;
      if (decided === 'default') return ask.apply(this, arguments);
      const answer = Promise.resolve(decided);
      if (typeof callback === 'function') answer.then(callback);
      return answer;
    }});
})();)js";

void add_script(WebKitUserContentManager* manager, const std::string& source, WebKitUserContentInjectedFrames frames,
                const char* world = nullptr) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                     nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// Ctrl with the wheel zooms in most engines; here the page keeps its size.
gboolean block_zoom_scroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0;
}

gboolean block_zoom_keys(GtkWidget*, GdkEventKey* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

// A two-finger touchpad pinch reaches the view as one event kind; the engine
// has no setting for it, so it stops here before the view's zoom gesture.
gboolean block_pinch(GtkWidget*, GdkEvent* event, gpointer) { return event->type == GDK_TOUCHPAD_PINCH; }

void keep_zoom_level(WebKitWebView* view, GParamSpec*, gpointer) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

bool carries_uris(GdkDragContext* context) {
  static const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  return false;
}

// Files dragged from the desktop arrive as text/uri-list. Stopping the signal
// before the web view's own handler runs means the page never sees the drag.
gboolean refuse_file_drag(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!carries_uris(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean refuse_file_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!carries_uris(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

gboolean without_inspector(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  for (GList* item = webkit_context_menu_get_items(menu); item;) {
    GList* next = item->next;
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (webkit_context_menu_item_get_stock_action(entry) == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)
      webkit_context_menu_remove(menu, entry);
    item = next;
  }
  return FALSE;
}

// Runs before the engine takes the key, so the first word typed is checked.
gboolean spell_check_from_first_key(WebKitWebView* view, GdkEvent*, gpointer) {
  start_spell_checking(webkit_web_view_get_context(view));
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&spell_check_from_first_key), nullptr);
  return FALSE;
}

// WebKitGTK 2.50's notification permission request names no origin; the
// request comes from the document on screen, so its address decides.
gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  const auto* hooks = static_cast<const WebViewHooks*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && hooks->notifications_allowed && hooks->notifications_allowed(uri))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, const WebViewScripts& scripts,
                               const shell::WebViewSettings& settings, WebViewHooks* hooks) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  for (const auto& source : scripts.all_frames) add_script(content.get(), source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  for (const auto& source : scripts.top_frame) add_script(content.get(), source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  for (const auto& script : scripts.top_frame_isolated)
    add_script(content.get(), script.source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, script.world.c_str());
  add_script(content.get(), decided_permission_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);

  GObjectPtr<WebKitSettings> engine_settings(webkit_settings_new_with_settings(
      "enable-developer-extras", settings.developer_tools ? TRUE : FALSE,
      "enable-back-forward-navigation-gestures", settings.swipe_navigation ? TRUE : FALSE,
      "enable-javascript", settings.scripts ? TRUE : FALSE,
      "media-playback-requires-user-gesture", FALSE,
      "javascript-can-open-windows-automatically", FALSE,
      // One long-lived page: pages kept for going back would only hold memory.
      "enable-page-cache", FALSE,
      nullptr));
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content.get(), "settings", engine_settings.get(), "website-policies",
                                            policies.get(), nullptr));
  if (!settings.zoom_control) {
    g_signal_connect(view, "scroll-event", G_CALLBACK(block_zoom_scroll), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(block_zoom_keys), nullptr);
    g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom_level), nullptr);
  }
  if (!settings.pinch_zoom) g_signal_connect(view, "event", G_CALLBACK(block_pinch), nullptr);
  g_signal_connect(view, "drag-motion", G_CALLBACK(refuse_file_drag), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(refuse_file_drop), nullptr);
  if (!settings.developer_tools) g_signal_connect(view, "context-menu", G_CALLBACK(without_inspector), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), hooks);
  g_signal_connect(view, "key-press-event", G_CALLBACK(spell_check_from_first_key), nullptr);
  return view;
}

}  // namespace mirvo::gtk
