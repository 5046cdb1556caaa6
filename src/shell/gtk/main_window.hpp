// A top-level GTK window whose whole client area is one web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/bridge_host.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/navigation_policy.hpp"
#include "shell/gtk/new_window_requests.hpp"
#include "shell/gtk/page_events.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

struct WebViewWiring {
  WebKitWebContext* context = nullptr;
  const shell::WebViewSettings* settings = nullptr;
  WebViewScripts scripts;
  std::string bridge_key;
  BridgeHost::Dispatch dispatch;
  std::function<void()> notification_clicked;
  const std::optional<shell::RgbaImage>* icon = nullptr;
  // Takes refused and new-window addresses to the default handler.
  shell::UrlOpener* opener = nullptr;
};

class GtkMainWindow final : public shell::Window {
 public:
  GtkMainWindow(shell::WindowDescription description, WebViewWiring wiring, shell::WindowEventHandler* events);
  ~GtkMainWindow() override;

  const std::string& label() const override { return label_; }
  shell::Result<> unminimize() override;
  shell::Result<> show() override;
  shell::Result<> hide() override;
  shell::Result<> set_focus() override;
  shell::Result<> load(const url::Url& address) override;
  shell::Result<> show_alternate_content(std::string_view html, std::string_view failed_address) override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);
  void dispatch(shell::WindowEvent& event);

  std::string label_;
  shell::WindowEventHandler* events_;
  WebViewHooks hooks_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list; destroyed here
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<NavigationPolicy> navigation_;
  std::unique_ptr<NewWindowRequests> new_windows_;
  std::unique_ptr<BridgeHost> bridge_;
  std::unique_ptr<PageEvents> page_events_;
};

// A GdkPixbuf of an RGBA image, or nothing for an empty one.
GObjectPtr<GdkPixbuf> pixbuf_of(const shell::RgbaImage& image);

}  // namespace mirvo::gtk
