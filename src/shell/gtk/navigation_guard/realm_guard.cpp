/*
 * Judges every new global object of the page's default script world as the engine clears it. It
 * reads the realm's origin and ancestor origins with JavaScript before any page script runs.
 * Realms that speak for the service get the service scripts with native callbacks: permission
 * queries forwarded to the view, and silent notifications reported to it. Every other realm runs
 * foreign_realm_script. The file-level guard is set once by guard_realms and read by every
 * callback. Page ids travel as pointer-sized user data and are turned back into pages on each
 * call, so a page gone by then is noticed.
 */
#include "shell/gtk/navigation_guard/realm_guard.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "app/page_boundary.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/navigation_guard/realm_scripts.hpp"
#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk::navigation_guard {
namespace {

// extension is needed to look pages up by id; an empty service makes every realm foreign.
struct Guard {
  WebKitWebExtension* extension = nullptr;
  std::optional<ServiceOrigin> service;
};

// Lives as long as the web process.
Guard guard;

// The two facts realm_speaks_for_service is judged on.
struct RealmFacts {
  std::string origin;
  std::vector<std::string> ancestor_origins;  // nearest first
};

// Null or non-string values give nothing, which makes read_realm fail for that realm.
std::optional<std::string> string_of(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  GCharPtr text(jsc_value_to_string(value));
  return std::string(text.get());
}

// Read from the realm before any of its own scripts ran: the getters are
// still the engine's.
std::optional<RealmFacts> read_realm(JSCContext* context) {
  RealmFacts facts;
  auto origin = adopt(jsc_context_evaluate(context, "self.origin", -1));
  auto ancestors = adopt(jsc_context_evaluate(context, "Array.from(location.ancestorOrigins || [])", -1));
  // An exception from either evaluation fails the read; it is left set and cleared later in
  // on_window_object_cleared.
  if (jsc_context_get_exception(context)) return std::nullopt;
  auto own = string_of(origin.get());
  if (!own || !ancestors || !jsc_value_is_array(ancestors.get())) return std::nullopt;
  facts.origin = std::move(*own);
  auto length = adopt(jsc_value_object_get_property(ancestors.get(), "length"));
  // A missing length becomes -1 and fails the read. A top-level realm has an empty list: count 0,
  // the loop is skipped, and the facts hold no ancestors.
  const std::int32_t count = length ? jsc_value_to_int32(length.get()) : -1;
  if (count < 0) return std::nullopt;
  for (std::int32_t index = 0; index < count; ++index) {
    auto item = adopt(jsc_value_object_get_property_at_index(ancestors.get(), static_cast<guint>(index)));
    auto ancestor = string_of(item.get());
    // One non-string entry fails the whole read rather than shortening the list.
    if (!ancestor) return std::nullopt;
    facts.ancestor_origins.push_back(std::move(*ancestor));
  }
  return facts;
}

// Without a service the context is not touched at all.
bool speaks_for_service(JSCContext* context) {
  if (!guard.service) return false;
  const auto facts = read_realm(context);
  // A realm that cannot say who it is speaks for no one.
  return facts && realm_speaks_for_service(facts->origin, facts->ancestor_origins, *guard.service);
}

// Calls the script (a function) with one native function.
bool run_with(JSCContext* context, const char* script, JSCValue* native) {
  // The scripts are parenthesised arrow functions, so evaluating one yields the function itself,
  // which is then called with the native function as its only argument.
  auto function = adopt(jsc_context_evaluate(context, script, -1));
  if (!function || !jsc_value_is_function(function.get())) return false;
  auto result = adopt(jsc_value_function_call(function.get(), JSC_TYPE_VALUE, native, G_TYPE_NONE));
  return result && !jsc_context_get_exception(context);
}

WebKitWebPage* page_of(gpointer page_id) {
  // A page that has gone since the callback was made gives null.
  return webkit_web_extension_get_page(guard.extension, static_cast<guint64>(GPOINTER_TO_SIZE(page_id)));
}

void resolve_with(JSCValue* resolve, const char* state) {
  // The call's result is not needed; adopt only releases it.
  auto ignored = adopt(jsc_value_function_call(resolve, G_TYPE_STRING, state, G_TYPE_NONE));
}

void on_permission_state(GObject* page, GAsyncResult* result, gpointer data) {
  // Adopts the reference taken with g_object_ref when the message was sent, so resolve is released
  // once it has been called.
  GObjectPtr<JSCValue> resolve(static_cast<JSCValue*>(data));
  auto reply = adopt(webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr));
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
  const char* state = "denied";
  // A failed send, a missing reply or any unknown text resolves as "denied". For example, "prompt"
  // passes through unchanged, while "allowed" becomes "denied".
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
    const char* told = g_variant_get_string(parameters, nullptr);
    for (const char* known : {"granted", "denied", "prompt"})
      if (g_strcmp0(told, known) == 0) state = known;
  }
  resolve_with(resolve.get(), state);
}

// ask(name, resolve) of service_permissions_script.
void ask_permission_state(const char* name, JSCValue* resolve, gpointer page_id) {
  // Without a callable resolve there is nothing to answer, and the page's promise stays pending.
  if (!resolve || !jsc_value_is_function(resolve)) return;
  WebKitWebPage* page = page_of(page_id);
  if (!page || !name) {
    resolve_with(resolve, "denied");
    return;
  }
  WebKitUserMessage* message = webkit_user_message_new(permission_state_message, g_variant_new_string(name));
  webkit_web_page_send_message_to_view(page, message, nullptr, on_permission_state, g_object_ref(resolve));
}

// tell(title, body, tag) of silent_notifications_script.
void tell_silent(const char* title, const char* body, const char* tag, gpointer page_id) {
  WebKitWebPage* page = page_of(page_id);
  if (!page) return;
  // Null strings become empty ones so the "(sss)" tuple is always built; no reply is awaited.
  GVariant* notification = g_variant_new("(sss)", title ? title : "", body ? body : "", tag ? tag : "");
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(silent_notification_message, notification),
                                       nullptr, nullptr, nullptr);
}

void guard_service_realm(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame) {
  // The page's 64-bit id is carried as the functions' user data instead of the page pointer.
  gpointer page_id = GSIZE_TO_POINTER(static_cast<gsize>(webkit_web_page_get_id(page)));
  // The signature (string, value, no return) matches ask(name, resolve) in
  // service_permissions_script.
  auto ask = adopt(jsc_value_new_function(context, "ask", G_CALLBACK(ask_permission_state), page_id, nullptr,
                                          G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
  if (!run_with(context, service_permissions_script, ask.get()))
    std::fputs("Mirvo: the service's permission queries could not be wired; they answer \"denied\"\n", stderr);
  // A frame of the service's own origin could reach the top's Notification
  // anyway; no frame of another origin can reach either.
  if (!webkit_frame_is_main_frame(frame)) return;
  auto tell = adopt(jsc_value_new_function(context, "tell", G_CALLBACK(tell_silent), page_id, nullptr, G_TYPE_NONE, 3,
                                           G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING));
  if (!run_with(context, silent_notifications_script, tell.get()))
    std::fputs("Mirvo: the silent flag of notifications could not be wired\n", stderr);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  // Each frame has its own context per world, so every realm is judged separately.
  auto context = adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  if (!context) return;
  if (speaks_for_service(context.get())) {
    guard_service_realm(context.get(), page, frame);
    return;
  }
  // Clears any exception left by read_realm, so the check below reports only the foreign script's
  // own failure.
  jsc_context_clear_exception(context.get());
  auto done = adopt(jsc_context_evaluate(context.get(), foreign_realm_script, -1));
  if (jsc_context_get_exception(context.get()))
    std::fprintf(stderr, "Mirvo: a frame's guard failed: %s\n",
                 jsc_exception_get_message(jsc_context_get_exception(context.get())));
}

}  // namespace

void guard_realms(WebKitWebExtension* extension, std::optional<ServiceOrigin> service) {
  guard.extension = extension;
  guard.service = std::move(service);
  // Only the page's own world: isolated worlds are the program's.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace mirvo::gtk::navigation_guard
