/*
 * Connects a web view's title, permission and notification events to the host's options. wire
 * registers the handlers, each a lambda that calls back into this object; reset removes them and
 * withdraws whatever is still on screen, and the destructor runs it. A page notification the
 * presenter accepts is kept in shown_ under the presenter's id until the first of three endings:
 * the user's click or the presenter's close report (both through finish, which reports back to the
 * page), or the page's own close request, which withdraws it silently. The presenter reaches this
 * object only through a weak pointer to self_, so its reports after destruction do nothing.
 */
#include "shell/win32/webview2/page_attention.hpp"

#include "shell/win32/webview2/permission_rule.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

COREWEBVIEW2_PERMISSION_STATE decide_permission(const win32::WebViewHostOptions& options,
                                                COREWEBVIEW2_PERMISSION_KIND kind, std::string_view uri) {
  // Only notifications take the separate rule; every other kind is answered by permission_by_rule
  // over page_permissions.
  if (kind != COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS)
    return permission_by_rule(options.page_permissions, kind, uri);
  // With no notifications_allowed set, every notification request is denied.
  const bool allowed = options.notifications_allowed && options.notifications_allowed(uri);
  return allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY;
}

// Not make_shared: its deleter lookup compares type_info, which mingw-w64's
// static libstdc++ then defines twice.
PageAttention::PageAttention(const win32::WebViewHostOptions& options)
    : options_(options), self_(new PageAttention*(this)) {}

// reset runs before the members go, and self_ is destroyed after it, so a report the presenter
// sends later finds no live object.
PageAttention::~PageAttention() { reset(); }

shell::Result<> PageAttention::wire(const ComPtr<ICoreWebView2>& web_view) {
  const auto failed = [](const char* step, HRESULT result) {
    char code[16];
    // Sixteen bytes hold "0x", eight hex digits and the terminator; E_FAIL, for one, gives
    // "WebView2: add_PermissionRequested failed (0x80004005)".
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    return std::unexpected(shell::Error{std::string("WebView2: ") + step + " failed (" + code + ")"});
  };
  // Registered only when someone listens; a title that cannot be read is skipped rather than
  // reported as empty.
  if (options_.title_handler) {
    auto added = add_event_handler(web_view, &ICoreWebView2::add_DocumentTitleChanged,
                                   &ICoreWebView2::remove_DocumentTitleChanged,
                                   make_handler<ICoreWebView2DocumentTitleChangedEventHandler>(
                                       [this](ICoreWebView2* sender, IUnknown*) {
                                         LPWSTR title = nullptr;
                                         if (sender && SUCCEEDED(sender->get_DocumentTitle(&title)))
                                           options_.title_handler(to_utf8(take_co_string(title)));
                                         return S_OK;
                                       }));
    // A failure returns at once; handlers registered by earlier steps stay in place until reset.
    if (!added) return failed("add_DocumentTitleChanged", added.error());
    title_ = std::move(*added);
  }

  auto permission = add_event_handler(web_view, &ICoreWebView2::add_PermissionRequested,
                                      &ICoreWebView2::remove_PermissionRequested,
                                      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
                                          [this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                                            COREWEBVIEW2_PERMISSION_KIND kind{};
                                            LPWSTR uri = nullptr;
                                            // When the kind cannot be read, the state is left as
                                            // the runtime set it.
                                            if (!args || FAILED(args->get_PermissionKind(&kind))) return S_OK;
                                            // No address, no way to tell whose request it is.
                                            if (FAILED(args->get_Uri(&uri))) {
                                              args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
                                              return S_OK;
                                            }
                                            args->put_State(decide_permission(options_, kind, to_utf8(take_co_string(uri))));
                                            return S_OK;
                                          }));
  if (!permission) return failed("add_PermissionRequested", permission.error());
  permission_ = std::move(*permission);

  auto v24 = web_view.query<ICoreWebView2_24>();
  // Without the interface or a presenter, wiring still succeeds and notifications stay with the
  // runtime.
  if (!v24 || !options_.notifications) return {};
  auto notification = add_event_handler(v24, &ICoreWebView2_24::add_NotificationReceived,
                                        &ICoreWebView2_24::remove_NotificationReceived,
                                        make_handler<ICoreWebView2NotificationReceivedEventHandler>(
                                            [this](ICoreWebView2*, ICoreWebView2NotificationReceivedEventArgs* args) {
                                              if (args) on_notification(*args);
                                              return S_OK;
                                            }));
  if (!notification) return failed("add_NotificationReceived", notification.error());
  notification_ = std::move(*notification);
  return {};
}

void PageAttention::reset() {
  title_.reset();
  permission_.reset();
  notification_.reset();
  // The map is taken out first, so any report made while withdrawing finds no entry in shown_ and
  // sends nothing to the page; the handlers are already gone, so no new notification can join it.
  auto shown = std::move(shown_);
  shown_.clear();
  for (auto& [id, entry] : shown) options_.notifications->withdraw_notification(id);
  shown.clear();
}

void PageAttention::on_notification(ICoreWebView2NotificationReceivedEventArgs& args) {
  LPWSTR origin_text = nullptr;
  // An unreadable origin becomes empty and is judged by the rule like any other.
  const std::string origin = SUCCEEDED(args.get_SenderOrigin(&origin_text)) ? to_utf8(take_co_string(origin_text)) : "";
  // A page whose notifications were refused has none to show; should one come
  // anyway, it is taken and dropped rather than left to the runtime's UI.
  if (!options_.notifications_allowed || !options_.notifications_allowed(origin)) {
    args.put_Handled(TRUE);
    return;
  }
  auto entry = std::make_unique<Shown>();
  // Left unhandled here, so the notification stays with the runtime.
  if (FAILED(args.get_Notification(entry->notification.put())) || !entry->notification) return;
  LPWSTR title = nullptr, body = nullptr;
  BOOL silent = FALSE;
  ICoreWebView2Notification& notification = *entry->notification.get();
  win32::PageNotification shown{
      .title = SUCCEEDED(notification.get_Title(&title)) ? to_utf8(take_co_string(title)) : "",
      .body = SUCCEEDED(notification.get_Body(&body)) ? to_utf8(take_co_string(body)) : "",
      .silent = SUCCEEDED(notification.get_IsSilent(&silent)) && silent,
  };
  std::weak_ptr<PageAttention*> self = self_;
  // The id is known only once shown; the reports come later, from the message loop.
  std::shared_ptr<std::uint64_t> id_slot(new std::uint64_t(0));
  // Locks the weak pointer, so a click or close after this object is destroyed is dropped.
  const auto report = [self, id_slot](bool clicked) {
    if (auto alive = self.lock()) (*alive)->finish(*id_slot, clicked);
  };
  auto id = options_.notifications->show_notification(
      shown, {.clicked = [report] { report(true); }, .closed = [report] { report(false); }});
  if (!id) return;  // no tray icon: the runtime's own UI shows it
  *id_slot = *id;
  // Marked handled only once the presenter has shown it; ReportShown then tells the page that it
  // appeared.
  args.put_Handled(TRUE);
  notification.ReportShown();
  auto close = add_event_handler(entry->notification, &ICoreWebView2Notification::add_CloseRequested,
                                 &ICoreWebView2Notification::remove_CloseRequested,
                                 make_handler<ICoreWebView2NotificationCloseRequestedEventHandler>(
                                     [this, id = *id](ICoreWebView2Notification*, IUnknown*) {
                                       close_requested(id);
                                       return S_OK;
                                     }));
  // If registering fails, the entry is still kept: the page cannot withdraw it, but clicks and
  // closes still reach finish.
  if (close) entry->close_requested = std::move(*close);
  // An id already in the map replaces the older entry.
  shown_[*id] = std::move(entry);
}

void PageAttention::finish(std::uint64_t id, bool clicked) {
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  // The entry leaves the map before the report, so a later close request or a second report for
  // the same id finds nothing, and the page hears one ending.
  auto entry = std::move(found->second);
  shown_.erase(found);
  entry->close_requested.reset();
  if (clicked)
    entry->notification->ReportClicked();
  else
    entry->notification->ReportClosed();
}

// The page closed its notification: it leaves the screen, and the page needs
// no report of it.
void PageAttention::close_requested(std::uint64_t id) {
  // Ignored for ids already finished, such as one the user clicked just before the page closed it.
  auto found = shown_.find(id);
  if (found == shown_.end()) return;
  auto entry = std::move(found->second);
  shown_.erase(found);
  // Withdrawn through the presenter, with no ReportClosed, since the page itself asked for it.
  options_.notifications->withdraw_notification(id);
  entry->close_requested.reset();
}

}  // namespace mirvo::webview2
