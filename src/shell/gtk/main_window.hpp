// A top-level GTK window whose whole client area is one web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/bridge_host.hpp"
#include "shell/gtk/chosen_downloads.hpp"
#include "shell/gtk/downloads.hpp"
#include "shell/gtk/find_bar.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/key_hold.hpp"
#include "shell/gtk/navigation_policy.hpp"
#include "shell/gtk/page_colours.hpp"
#include "shell/gtk/page_events.hpp"
#include "shell/gtk/page_permission_requests.hpp"
#include "shell/gtk/page_notifications.hpp"
#include "shell/gtk/script_dialogs.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

struct WebViewWiring {
  WebKitWebContext* context = nullptr;
  const shell::WebViewSettings* settings = nullptr;
  WebViewScripts scripts;
  std::string bridge_key;
  BridgeHost::Dispatch dispatch;
  // Where the page's notifications go, and what a click on one does besides
  // reaching the page.
  DesktopNotifications* notifications = nullptr;
  std::function<void()> notification_clicked;
  // The program's rule for the origins that may show notifications.
  std::function<bool(std::string_view origin)> notifications_allowed;
  const std::optional<shell::RgbaImage>* icon = nullptr;
  // The program's rule and memory for camera, microphone and the rest.
  const shell::PagePermissions* permissions = nullptr;
  shell::Shell* shell = nullptr;
  bool mock_capture_devices = false;
  shell::KeyHandler key_handler;
  shell::KeyQuestion typing_waits_for_answer;
  shell::FindBarTexts find_bar_texts;
  const shell::ShellTexts* texts = nullptr;
};

class GtkMainWindow final : public shell::Window {
 public:
  GtkMainWindow(shell::WindowDescription description, WebViewWiring wiring, shell::WindowEventHandler* events);
  ~GtkMainWindow() override;

  const std::string& label() const override { return label_; }
  [[nodiscard]] shell::Result<> unminimize() override;
  [[nodiscard]] shell::Result<> show() override;
  [[nodiscard]] shell::Result<> hide() override;
  [[nodiscard]] shell::Result<> set_focus() override;
  std::optional<shell::WindowPlacement> placement() const override;

  // Used by the next set_focus: the compositor (or window manager) raises and
  // focuses a window only for the token its launcher handed out.
  void set_activation_token(std::string token) { activation_token_ = std::move(token); }
  [[nodiscard]] shell::Result<> load(const url::Url& address) override;
  [[nodiscard]] shell::Result<> show_alternate_content(std::string_view html, std::string_view failed_address) override;
  [[nodiscard]] shell::Result<> run_page_command(shell::PageCommand command) override;
  [[nodiscard]] shell::Result<> request_close() override;
  [[nodiscard]] shell::Result<> minimize() override;
  void set_background(shell::Rgb colour) override { show_background(window_, view_, colour); }

 private:
  static gboolean on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
  void place(const shell::WindowDescription& description);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer data);
  void dispatch(shell::WindowEvent& event);

  std::string label_;
  shell::WindowEventHandler* events_;
  shell::TitleHandler title_handler_;
  WebViewHooks hooks_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list; destroyed here
  // The size and position while neither maximized nor minimized, kept from
  // the last configure event in that state, with the maximized mark; and the
  // window manager's state.
  shell::WindowPlacement normal_;
  GdkWindowState state_ = GdkWindowState{};
  std::string activation_token_;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<NavigationPolicy> navigation_;
  std::unique_ptr<BridgeHost> bridge_;
  // The program's download rule, for the view's downloads and the reports of
  // the two below.
  shell::PageDownloads downloads_;
  std::unique_ptr<DownloadLinkWatch> download_links_;
  std::unique_ptr<ChosenDownloads> chosen_downloads_;
  std::unique_ptr<PageEvents> page_events_;
  std::unique_ptr<PageColourReader> page_colours_;
  std::unique_ptr<PagePermissionRequests> permissions_;
  std::unique_ptr<PageNotifications> page_notifications_;
  std::unique_ptr<ScriptDialogs> script_dialogs_;
  shell::KeyHandler key_handler_;
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<KeyHold> key_hold_;
};

// A GdkPixbuf of an RGBA image, or nothing for an empty one.
GObjectPtr<GdkPixbuf> pixbuf_of(const shell::RgbaImage& image);

}  // namespace mirvo::gtk
