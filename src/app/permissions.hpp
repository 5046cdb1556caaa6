// Which page may ask the host for which command. The table is fixed at
// start-up; it grants two commands, to pages of the service's own https origin
// in the main window: opening a link through the URL opener, and setting the
// count of unread messages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

class UnreadIndicator;

enum class PageOrigin { local, remote };

// Pages the application serves itself (its local origin) are local; everything
// else, the chat service included, is remote.
PageOrigin classify_page_origin(std::string_view document_url);

// A grant's remote pages: documents of exactly this origin.
struct RemotePattern {
  ServiceOrigin origin;
};

struct CommandGrant {
  std::optional<RemotePattern> remote;  // absent: the grant applies to local pages
  std::vector<std::string> windows;     // window labels, each matched whole
  std::vector<std::string> webviews;    // web view labels, each matched whole
};

struct CommandGrantTable {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied;
};

inline constexpr char open_url_command[] = "plugin:opener|open_url";
// The shell's built-in command with which a page collects data the host
// queued for it on a channel. The program never queues any.
inline constexpr char channel_data_command[] = "plugin:channel|fetch";

// Nothing is granted when the service is not an https origin.
CommandGrantTable make_grant_table(const std::optional<ServiceOrigin>& service);

enum class Verdict { dispatch, refuse_not_allowed, refuse_not_found };

// The decision alone, before any argument is looked at.
Verdict check_command(const CommandGrantTable& table, const shell::CommandRequest& request);

// The texts that reject a page's promise.
std::string not_allowed_message(std::string_view command);
std::string not_found_message(std::string_view command);

// Desktop notifications: allowed for the service's own https origin
// (`origin` is "https://host[:port]" or any address of the asking document),
// refused for every other origin and when there is no service.
bool may_show_notifications(std::string_view origin, const std::optional<ServiceOrigin>& service);

// Checks a request and dispatches it when it passes.
shell::CommandReply handle_command(shell::Shell& shell, const CommandGrantTable& table,
                                   const shell::CommandRequest& request, UnreadIndicator& unread);

}  // namespace mirvo
