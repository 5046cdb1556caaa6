/*
 * Maps runtime error statuses to the program's failure kinds and follows top-level navigations by
 * their id. started() records the first address of an id and whether any of its steps was
 * cancelled. completed() takes that record out of in_flight_ and builds a page event from it, or
 * nothing. An id with no record falls back to the window's current address.
 */
#include "shell/win32/webview2/load_outcomes.hpp"

#include <utility>

#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

// Any status not listed here, UNKNOWN among them, falls to other.
shell::LoadFailure classify_web_error(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  using shell::LoadFailure;
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return LoadFailure::network;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailure::certificate;
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      return LoadFailure::cancelled;
    default:
      return LoadFailure::other;
  }
}

shell::PageEvent describe_completion(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http_status,
                                     std::string address) {
  // A 404 page arrives with success false but http_status 404, so it counts as loaded with 404.
  // Only a failure with no HTTP answer (0) is classified.
  if (success || http_status > 0)
    return {.kind = shell::PageEventKind::loaded, .address = std::move(address), .http_status = http_status};
  return {.kind = shell::PageEventKind::load_failed, .address = std::move(address),
          .failure = classify_web_error(status)};
}

void LoadOutcomes::started(ICoreWebView2NavigationStartingEventArgs& args) {
  UINT64 id = 0;
  if (FAILED(args.get_NavigationId(&id))) return;
  BOOL cancel = FALSE;
  args.get_Cancel(&cancel);
  // operator[] creates the entry on the first start of an id. Redirects carry the same id and find
  // it, so the address is set only once.
  Navigation& navigation = in_flight_[id];
  if (navigation.address.empty()) {
    LPWSTR raw_uri = nullptr;
    if (SUCCEEDED(args.get_Uri(&raw_uri))) navigation.address = to_utf8(take_co_string(raw_uri));
  }
  // A redirect that the rule refuses ends the whole navigation.
  navigation.refused = navigation.refused || cancel;
}

std::optional<shell::PageEvent> LoadOutcomes::completed(ICoreWebView2NavigationCompletedEventArgs& args,
                                                        const std::string& current_address) {
  UINT64 id = 0;
  // Used when the id cannot be read or was never seen: the current address, not refused.
  Navigation navigation{.address = current_address};
  if (SUCCEEDED(args.get_NavigationId(&id))) {
    if (auto found = in_flight_.find(id); found != in_flight_.end()) {
      navigation = std::move(found->second);
      in_flight_.erase(found);
    }
  }
  if (navigation.refused) return std::nullopt;
  BOOL success = FALSE;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 0;
  args.get_IsSuccess(&success);
  args.get_WebErrorStatus(&status);
  // The HTTP status exists only on the newer args interface. Without it http_status stays 0 and
  // IsSuccess alone decides. share adds a reference of its own because args is only borrowed.
  if (auto with_status = ComPtr<ICoreWebView2NavigationCompletedEventArgs>::share(&args)
                             .query<ICoreWebView2NavigationCompletedEventArgs2>())
    with_status->get_HttpStatusCode(&http_status);
  return describe_completion(success != FALSE, status, http_status, std::move(navigation.address));
}

}  // namespace mirvo::webview2
