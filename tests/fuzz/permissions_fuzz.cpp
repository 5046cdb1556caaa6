// The command check: whatever a page sends, opening a link is dispatched only
// for https pages on the service's own host in the main window, and pages of
// the local origin reach no application command.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/permissions.hpp"
#include "check.hpp"
#include "shell/local_origin.hpp"
#include "shell/url/url.hpp"

namespace {

using mirvo::fuzz::check;

// The one host the grant table is built for; the dispatch check below compares the parsed URL's
// host with this same text, so the two cannot drift apart.
constexpr char service_host[] = "mirvo.tovrel.ru";

// Mostly names that mean something to the check, sometimes anything at all.
std::string pick(FuzzedDataProvider& input, const auto& known) {
  // The range includes its upper bound, so a choice equal to known.size() falls through to an
  // arbitrary string of up to 64 bytes: with the four commands, picks 0 to 3 name a listed command
  // and pick 4 makes one up.
  const auto choice = input.ConsumeIntegralInRange<std::size_t>(0, known.size());
  return choice < known.size() ? std::string(known[choice]) : input.ConsumeRandomLengthString(64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process as statics, so each run pays only for the check itself; the service
  // origin is the https address of service_host with a trailing slash.
  static const auto table = mirvo::make_grant_table(mirvo::ServiceOrigin::of(std::string("https://") + service_host + "/"));
  // A table with no service origin, used at the end to require that nothing but the channel-data
  // command is dispatched without one.
  static const auto no_service = mirvo::make_grant_table(std::nullopt);
  // Besides the program's two command constants, one name carries the plugin: prefix that the
  // local-origin rule exempts and one is a bare name, so near misses of the granted command are
  // tried too.
  constexpr std::array<const char*, 4> commands = {mirvo::open_url_command, mirvo::channel_data_command,
                                                   "plugin:opener|open_path", "open_url"};
  // Any pick of "*", or of a made-up label, must keep the verdict away from dispatch, since the
  // grant asks for "main" in both labels.
  constexpr std::array<const char*, 2> labels = {"main", "*"};

  // The provider is read in this order: command, window label, web view label, then all remaining
  // bytes become the document URL, NULs and invalid UTF-8 included.
  FuzzedDataProvider input(data, size);
  mirvo::shell::CommandRequest request;
  request.command = pick(input, commands);
  request.window_label = pick(input, labels);
  request.webview_label = pick(input, labels);
  request.document_url = input.ConsumeRemainingBytesAsString();

  const auto verdict = mirvo::check_command(table, request);
  const auto url = mirvo::url::parse(request.document_url);
  // Classified apart from check_command, so the test compares the classifier with the parser's own
  // reading of scheme and host.
  const auto origin = mirvo::classify_page_origin(request.document_url);

  if (origin == mirvo::PageOrigin::local) {
    check(url && ((url->scheme == mirvo::shell::local_scheme && url->host == mirvo::shell::local_host) ||
                  ((url->scheme == "http" || url->scheme == "https") && url->host == mirvo::shell::local_http_host)),
          "only the shell's own origin counts as local", request.document_url);
    // Commands with the plugin: prefix are exempt here; every other command from a local page must
    // come back as refuse_not_found, not as a refusal of some other kind.
    if (!request.command.starts_with("plugin:")) {
      check(verdict == mirvo::Verdict::refuse_not_found, "a local page reaches no application command");
    }
  }

  // The channel-data command is left out of these grant checks and of the one at the end, so it
  // may be dispatched without meeting them.
  if (verdict == mirvo::Verdict::dispatch && request.command != mirvo::channel_data_command) {
    check(request.command == mirvo::open_url_command, "only the granted command is dispatched", request.command);
    // A URL that carries any port at all fails this check, as does any scheme other than https.
    check(url && url->scheme == "https" && url->host == service_host && !url->port,
          "only https pages of the service's origin are granted", request.document_url);
    check(request.window_label == "main" && request.webview_label == "main",
          "only the main window's web view is granted", request.window_label + "/" + request.webview_label);
  }

  const auto without_service = mirvo::check_command(no_service, request);
  check(without_service != mirvo::Verdict::dispatch || request.command == mirvo::channel_data_command,
        "with no service address nothing is granted", request.command);
  return 0;
}
