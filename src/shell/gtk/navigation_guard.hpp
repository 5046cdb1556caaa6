// The program's side of the navigation guard (navigation_guard/extension.cpp):
// finds the web-process extension, and answers its questions about the
// top-level requests of one web view before they leave.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/guard_channel.hpp"
#include "shell/gtk/navigation_guard/wire.hpp"

namespace mirvo::gtk {

// The folder that holds the guard: beside the executable in the build tree,
// or the package's library folder relative to the installed executable.
// Nothing when neither holds it.
std::optional<std::string> navigation_guard_folder();

// Makes every web process of `context` load the guard, which judges each
// realm of its pages against `service_origin`. A web process without it gets
// no top-level load but the service's (NavigationPolicy), and no capture,
// dialog or print (PagePermissionRequests, UnguardedPageRefusals).
void load_navigation_guard(WebKitWebContext* context, const std::string& service_origin);

class NavigationGuardChannels {
 public:
  // Whether the top-level document may request the address; a refusal has
  // done whatever else the refusal means when this returns.
  using Judge = std::function<bool(const char* address, navigation_guard::Kind kind)>;

  // `view` must outlive this.
  NavigationGuardChannels(WebKitWebView* view, Judge judge);
  NavigationGuardChannels(const NavigationGuardChannels&) = delete;
  NavigationGuardChannels& operator=(const NavigationGuardChannels&) = delete;

  // Whether a web process's guard is there to ask: false before its channel
  // arrives, and after the web process went away or was cut off.
  bool guarded() const { return !channels_.empty(); }

 private:
  static gboolean on_user_message(WebKitWebContext* context, WebKitUserMessage* message, gpointer data);

  WebKitWebView* view_;
  Judge judge_;
  std::vector<std::unique_ptr<GuardChannel>> channels_;
  SignalConnection user_message_;
};

}  // namespace mirvo::gtk
