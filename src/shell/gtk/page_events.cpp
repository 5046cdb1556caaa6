/*
 * Turns the view's load signals into the shell's page events: a committed document becomes
 * "loaded" with its HTTP status, a failed load becomes "load_failed" with a failure kind, and a
 * web process that ends on its own becomes "content_gone". classify_load_error maps GError domains
 * and codes to those kinds. A TLS signal flags the current load's certificate as rejected until
 * the next load starts. show_alternate_content marks the next started load as the program's own,
 * so neither its commit nor its failure is reported, and a request made while a failure is
 * dispatched replaces the engine's error page.
 */
#include "shell/gtk/page_events.hpp"

#include <string>
#include <utility>

namespace mirvo::gtk {

// The checks run in order, and the first match wins: the certificate flag, then cancellation,
// policy, TLS, I/O or resolver, and WebKit transport failures. E.g. G_TLS_ERROR_BAD_CERTIFICATE
// gives certificate, any other TLS code gives network, and a null error gives other.
shell::LoadFailure classify_load_error(const GError* error, bool certificate_rejected) {
  using shell::LoadFailure;
  if (certificate_rejected) return LoadFailure::certificate;
  if (!error) return LoadFailure::other;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return LoadFailure::cancelled;
  // Covers every policy code, including loads refused at their response.
  if (error->domain == WEBKIT_POLICY_ERROR) return LoadFailure::refused;
  if (error->domain == G_TLS_ERROR)
    return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailure::certificate : LoadFailure::network;
  if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR) return LoadFailure::network;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT) ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED))
    return LoadFailure::network;
  return LoadFailure::other;
}

PageEvents::PageEvents(WebKitWebView* view, shell::PageEventHandler handler)
    : view_(view),
      handler_(std::move(handler)),
      load_changed_(view, g_signal_connect(view, "load-changed", G_CALLBACK(&PageEvents::on_load_changed), this)),
      load_failed_(view, g_signal_connect(view, "load-failed", G_CALLBACK(&PageEvents::on_load_failed), this)),
      tls_errors_(view, g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&PageEvents::on_tls_errors),
                                         this)),
      terminated_(view, g_signal_connect(view, "web-process-terminated",
                                         G_CALLBACK(&PageEvents::on_process_terminated), this)) {}

// With no handler, events are dropped.
void PageEvents::dispatch(const shell::PageEvent& event) {
  if (handler_) handler_(event);
}

void PageEvents::show_alternate_content(std::string_view html, std::string_view failed_address) {
  alternate_requested_ = true;
  // A string_view need not end in a null byte, so both are copied before being passed to the C
  // API.
  const std::string content(html);
  const std::string address(failed_address);
  // No base address: the page needs nothing beside itself, and the local
  // origin is never navigated to.
  webkit_web_view_load_alternate_html(view_, content.c_str(), address.c_str(), nullptr);
}

void PageEvents::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PageEvents*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // The load that starts right after show_alternate_content is the alternate one. Moving the
    // flag here and clearing it means only that single load goes unreported.
    self->alternate_loading_ = std::exchange(self->alternate_requested_, false);
    self->certificate_rejected_ = false;
  }
  // A document arrived (a failed or refused load never commits); our own
  // alternate content is not the service's answer.
  if (event != WEBKIT_LOAD_COMMITTED || self->alternate_loading_) return;
  // Stays 0 when the view has no main resource or response, so the handler sees no HTTP status.
  int status = 0;
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view))
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
      status = static_cast<int>(webkit_uri_response_get_status_code(response));
  const char* uri = webkit_web_view_get_uri(view);
  self->dispatch({.kind = shell::PageEventKind::loaded, .address = uri ? uri : "", .http_status = status});
}

gboolean PageEvents::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<PageEvents*>(data);
  // A failure of the program's own alternate content is not reported, and the engine handles it as
  // usual.
  if (self->alternate_loading_) return FALSE;
  // Cleared before dispatch, so only a show_alternate_content call made by the handler during this
  // dispatch makes it return TRUE below.
  self->alternate_requested_ = false;
  self->dispatch({.kind = shell::PageEventKind::load_failed,
                  .address = uri ? uri : "",
                  .failure = classify_load_error(error, self->certificate_rejected_)});
  // Alternate content asked for meanwhile replaces the engine's error page.
  return self->alternate_requested_ ? TRUE : FALSE;
}

gboolean PageEvents::on_tls_errors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
  static_cast<PageEvents*>(data)->certificate_rejected_ = true;
  // Only records the rejection for this load; FALSE lets the signal go on to other handlers and
  // the engine's default.
  return FALSE;
}

void PageEvents::on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // Ended by us, at exit or on purpose: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // The address of the page whose process ended, or empty when the view has none.
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<PageEvents*>(data)->dispatch({.kind = shell::PageEventKind::content_gone, .address = uri ? uri : ""});
}

}  // namespace mirvo::gtk
