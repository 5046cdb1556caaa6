/*
 * Decides which bridge commands a page may run, and runs the ones it may. A request's document
 * address is first classed as local (the program's own scheme, or the local http host) or remote.
 * The grant table built from the service origin gives open_url and set_badge to the service's
 * secure pages in the main window and main web view. check_command turns the table and the origin
 * class into a verdict. handle_command turns that verdict into an error text or a call into the
 * opener or badge code.
 */
#include "app/permissions.hpp"

#include <algorithm>

#include "app/opener_command.hpp"
#include "app/unread_badge.hpp"
#include "shell/local_origin.hpp"

namespace mirvo {
namespace {

using shell::local_host;
using shell::local_http_host;
using shell::local_scheme;

bool matches_label(const std::vector<std::string>& labels, std::string_view label) {
  return std::ranges::find(labels, label) != labels.end();
}

// Both the window label and the web-view label must be listed. A grant without a remote pattern is
// for local pages only. One with a pattern needs a remote page whose document address matches the
// pattern's origin.
bool grant_matches(const CommandGrant& grant, PageOrigin origin, const shell::CommandRequest& request) {
  if (!matches_label(grant.windows, request.window_label) || !matches_label(grant.webviews, request.webview_label)) {
    return false;
  }
  if (!grant.remote) return origin == PageOrigin::local;
  if (origin != PageOrigin::remote) return false;
  return grant.remote->origin.matches(request.document_url);
}

// A command absent from the map matches nothing, so an empty denied map refuses nothing and an
// empty allowed map grants nothing.
bool any_grant_matches(const std::map<std::string, std::vector<CommandGrant>, std::less<>>& map, PageOrigin origin,
                       const shell::CommandRequest& request) {
  const auto found = map.find(request.command);
  return found != map.end() &&
         std::ranges::any_of(found->second, [&](const CommandGrant& g) { return grant_matches(g, origin, request); });
}

bool is_application_command(std::string_view command) { return !command.starts_with("plugin:"); }

}  // namespace

PageOrigin classify_page_origin(std::string_view document_url) {
  const auto url = url::parse(document_url);
  // An address that does not parse is classed remote, never local.
  if (!url) return PageOrigin::remote;
  if (url->scheme == local_scheme && url->host == local_host) return PageOrigin::local;
  if ((url->scheme == "http" || url->scheme == "https") && url->host == local_http_host) return PageOrigin::local;
  return PageOrigin::remote;
}

CommandGrantTable make_grant_table(const std::optional<ServiceOrigin>& service) {
  CommandGrantTable table;
  // Not plain http: anyone on the network can answer for the host there.
  if (service && service->is_secure()) {
    const CommandGrant service_page{
        .remote = RemotePattern{.origin = *service},
        .windows = {"main"},
        .webviews = {"main"},
    };
    table.allowed[open_url_command].push_back(service_page);
    table.allowed[set_badge_command].push_back(service_page);
  }
  return table;
}

Verdict check_command(const CommandGrantTable& table, const shell::CommandRequest& request) {
  const PageOrigin origin = classify_page_origin(request.document_url);
  // Denied wins over allowed, so a command matched by both is refused. The local
  // application-command check below returns before this result is used, and it overrides any
  // grant.
  const bool granted =
      !any_grant_matches(table.denied, origin, request) && any_grant_matches(table.allowed, origin, request);
  // The program declares no application commands, so a local page asking for
  // one reaches the application's handler and learns that it does not exist.
  if (origin == PageOrigin::local && is_application_command(request.command)) return Verdict::refuse_not_found;
  // channel_data_command passes without a grant; handle_command answers it with null.
  if (!granted && request.command != channel_data_command) return Verdict::refuse_not_allowed;
  return Verdict::dispatch;
}

// Requires a secure service and an exact origin match; with no service configured, no origin may
// notify.
bool may_show_notifications(std::string_view origin, const std::optional<ServiceOrigin>& service) {
  return service && service->is_secure() && service->matches(origin);
}

std::string not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

shell::CommandReply handle_command(shell::Shell& shell, const CommandGrantTable& table,
                                   const shell::CommandRequest& request, UnreadIndicator& unread) {
  switch (check_command(table, request)) {
    case Verdict::refuse_not_allowed:
      return std::unexpected(not_allowed_message(request.command));
    case Verdict::refuse_not_found:
      return std::unexpected(not_found_message(request.command));
    case Verdict::dispatch:
      break;
  }
  // Only these three commands have a handler. Any other command that passes the check still ends
  // with the not-found text, e.g. "Command x not found".
  if (request.command == open_url_command) return run_open_url_command(shell.url_opener(), request.args_json);
  if (request.command == set_badge_command) return run_badge_command(unread, shell, request.args_json);
  // Nothing is ever queued on a channel.
  if (request.command == channel_data_command) return std::string("null");
  return std::unexpected(not_found_message(request.command));
}

}  // namespace mirvo
