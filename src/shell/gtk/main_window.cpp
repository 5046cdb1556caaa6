#include "shell/gtk/main_window.hpp"

#include <gdk/gdkx.h>

#include <cstring>

#include "shell/gtk/keys.hpp"

namespace mirvo::gtk {
namespace {

// States in which the window's frame is not the one the user gave it, or in
// which the user cannot see it.
constexpr int arranged_states = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED |
                                GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED |
                                GDK_WINDOW_STATE_WITHDRAWN;

// Only X11 lets a client place its windows; elsewhere (Wayland) the
// compositor does and a position means nothing.
bool positions_windows(GtkWindow* window) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))); }

}  // namespace

GObjectPtr<GdkPixbuf> pixbuf_of(const shell::RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return nullptr;
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height));
  int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < image.height; ++y)
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                static_cast<std::size_t>(image.width) * 4);
  return pixbuf;
}

GtkMainWindow::GtkMainWindow(shell::WindowDescription description, WebViewWiring wiring,
                             shell::WindowEventHandler* events)
    : label_(std::move(description.label)), events_(events), title_handler_(std::move(description.title_handler)) {
  hooks_.notifications_allowed = std::move(wiring.notifications_allowed);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, description.title.c_str());
  if (description.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = description.min_inner_size->width;
    hints.min_height = description.min_inner_size->height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  place(description);
  if (wiring.icon && *wiring.icon)
    if (auto pixbuf = pixbuf_of(**wiring.icon)) gtk_window_set_icon(window_, pixbuf.get());

  // The description's scripts (the page marker) run before the shell's own.
  auto& all_frames = wiring.scripts.all_frames;
  all_frames.insert(all_frames.begin(), description.initialization_scripts.begin(),
                    description.initialization_scripts.end());
  view_ = create_web_view(wiring.context, wiring.scripts, *wiring.settings, &hooks_);
  // The chat's colour from the first frame on, never the engine's white.
  show_background(window_, view_, description.background.value_or(theme_background(window_)));
  page_colours_ = std::make_unique<PageColourReader>(view_, std::move(description.page_colours_handler));
  // The page fills the window; the find bar floats over it.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  gtk_widget_show(overlay);
  key_handler_ = std::move(wiring.key_handler);
  find_bar_ = std::make_unique<FindBar>(GTK_OVERLAY(overlay), view_, std::move(wiring.find_bar_texts), key_handler_);
  // After the view's own handler, which passes a key on only once the page
  // has left it alone (not prevented its default).
  g_signal_connect_after(view_, "key-press-event", G_CALLBACK(&GtkMainWindow::on_unhandled_key), this);
  if (wiring.typing_waits_for_answer)
    key_hold_ = std::make_unique<KeyHold>(view_, std::move(wiring.typing_waits_for_answer));
  navigation_ = std::make_unique<NavigationPolicy>(view_, std::move(description.navigation_handler));
  auto guarded = [this] { return navigation_ && navigation_->guarded(); };
  bridge_ = std::make_unique<BridgeHost>(view_, std::move(wiring.bridge_key), label_, std::move(wiring.dispatch));
  downloads_ = std::move(description.downloads);
  route_downloads(view_, &downloads_);
  download_links_ = std::make_unique<DownloadLinkWatch>(view_, downloads_);
  // After the web view's own handler, which answers notification requests.
  if (wiring.permissions && wiring.shell)
    permissions_ = std::make_unique<PagePermissionRequests>(view_, *wiring.permissions, *wiring.shell,
                                                            wiring.mock_capture_devices, guarded);
  if (wiring.notifications)
    page_notifications_ =
        std::make_unique<PageNotifications>(view_, *wiring.notifications, std::move(wiring.notification_clicked));
  chosen_downloads_ = std::make_unique<ChosenDownloads>(view_, *wiring.texts, downloads_);
  script_dialogs_ = std::make_unique<ScriptDialogs>(view_, window_, std::move(description.dialog_handler),
                                                    *wiring.texts,
                                                    guarded);
  // After the navigation policy, whose load-failed handler ends refused loads.
  page_events_ = std::make_unique<PageEvents>(view_, std::move(description.page_event_handler));

  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkMainWindow::on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkMainWindow::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkMainWindow::on_window_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkMainWindow::on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkMainWindow::on_focus_out), this);
  if (title_handler_) g_signal_connect(view_, "notify::title", G_CALLBACK(&GtkMainWindow::on_title), this);

  // The load starts before the window is shown: the engine spawns its network
  // and web processes while the window is realised and drawn, rather than after.
  webkit_web_view_load_uri(view_, description.url.href().c_str());
  gtk_widget_show(GTK_WIDGET(view_));
  if (description.visible) {
    gtk_widget_show(GTK_WIDGET(window_));
  } else {
    // Realised but not mapped: the web view gets its size and its web
    // process renders, without a window on screen or in the task list.
    gtk_widget_realize(GTK_WIDGET(window_));
  }
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

GtkMainWindow::~GtkMainWindow() {
  // The view's handlers go before the view; an open dialog answers the page first.
  script_dialogs_.reset();
  page_colours_.reset();
  key_hold_.reset();
  permissions_.reset();
  page_events_.reset();
  page_notifications_.reset();
  find_bar_.reset();
  bridge_.reset();
  download_links_.reset();
  chosen_downloads_.reset();
  route_downloads(view_, nullptr);
  navigation_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkMainWindow::place(const shell::WindowDescription& description) {
  const auto& placement = description.placement;
  // Until the window is first configured, it stands where it is put here;
  // a centred window has no position of its own yet.
  normal_ = placement.value_or(
      shell::WindowPlacement{.width = description.inner_size.width, .height = description.inner_size.height});
  normal_.dpi = shell::base_dpi;
  gtk_window_set_default_size(window_, normal_.width, normal_.height);
  if (placement && placement->position && positions_windows(window_)) {
    gtk_window_move(window_, placement->position->x, placement->position->y);
  } else if (description.centered) {
    normal_.position.reset();
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  if (placement && placement->maximized) gtk_window_maximize(window_);
}

std::optional<shell::WindowPlacement> GtkMainWindow::placement() const {
  shell::WindowPlacement placement = normal_;
  if (!positions_windows(window_)) placement.position.reset();
  return placement;
}

gboolean GtkMainWindow::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  if ((self->state_ & arranged_states) == 0) {
    // GDK has taken the new size of the window before this signal; the
    // position is the frame's, as gtk_window_move takes it.
    shell::PixelPoint position;
    gtk_window_get_size(self->window_, &self->normal_.width, &self->normal_.height);
    gtk_window_get_position(self->window_, &position.x, &position.y);
    self->normal_.position = position;
  }
  // A configure is a move, a resize or both; the program treats them alike.
  shell::WindowEvent event{shell::WindowEventKind::moved};
  self->dispatch(event);
  return FALSE;
}

gboolean GtkMainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  self->state_ = event->new_window_state;
  // A hidden window's manager may drop its state; the maximized mark it had
  // when shown is the one to keep.
  if ((event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) == 0) {
    const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    const bool changed = maximized != self->normal_.maximized;
    self->normal_.maximized = maximized;
    if (changed) {
      shell::WindowEvent resized{shell::WindowEventKind::resized};
      self->dispatch(resized);
    }
  }
  return FALSE;
}

// The web view's title is the top-level document's; frames have none of their own here.
void GtkMainWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(view);
  static_cast<GtkMainWindow*>(data)->title_handler_(title ? title : "");
}

void GtkMainWindow::dispatch(shell::WindowEvent& event) {
  if (events_ && *events_) (*events_)(*this, event);
}

gboolean GtkMainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  shell::WindowEvent event{shell::WindowEventKind::close_requested};
  self->dispatch(event);
  return event.close_prevented ? TRUE : FALSE;
}

gboolean GtkMainWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  shell::WindowEvent event{shell::WindowEventKind::focused};
  static_cast<GtkMainWindow*>(data)->dispatch(event);
  return FALSE;
}

gboolean GtkMainWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  shell::WindowEvent event{shell::WindowEventKind::unfocused};
  static_cast<GtkMainWindow*>(data)->dispatch(event);
  return FALSE;
}

shell::Result<> GtkMainWindow::unminimize() {
  gtk_window_deiconify(window_);
  return {};
}

shell::Result<> GtkMainWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

shell::Result<> GtkMainWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
  return {};
}

shell::Result<> GtkMainWindow::set_focus() {
  if (!activation_token_.empty()) {
    // On Wayland the toolkit activates the surface with this token when the
    // window is presented; on X11 the id's timestamp becomes the user time.
    gtk_window_set_startup_id(window_, activation_token_.c_str());
    activation_token_.clear();
  }
  guint32 time = gtk_get_current_event_time();
  // A request from the tray's D-Bus call or a second launch carries no input
  // event; window managers with focus-stealing prevention refuse a raise
  // stamped 0 (GDK_CURRENT_TIME), so ask the X server for its current time.
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (time == GDK_CURRENT_TIME && gdk_window && GDK_IS_X11_WINDOW(gdk_window))
    time = gdk_x11_get_server_time(gdk_window);
  gtk_window_present_with_time(window_, time);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

gboolean GtkMainWindow::on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  if (event->keyval == GDK_KEY_Escape && self->find_bar_->is_open()) {
    self->find_bar_->close();
    return TRUE;
  }
  return self->key_handler_ && self->key_handler_(key_press_of(*event)) ? TRUE : FALSE;
}

shell::Result<> GtkMainWindow::run_page_command(shell::PageCommand command) {
  switch (command) {
    case shell::PageCommand::find:
      find_bar_->open();
      break;
    case shell::PageCommand::find_next:
      find_bar_->next();
      break;
    case shell::PageCommand::find_previous:
      find_bar_->previous();
      break;
    case shell::PageCommand::reload:
      webkit_web_view_reload(view_);
      break;
    case shell::PageCommand::print:
      // The desktop's print dialog, modal to the window; one at a time with the page's print().
      script_dialogs_->print_page();
      break;
  }
  return {};
}

shell::Result<> GtkMainWindow::request_close() {
  // As the window manager's close button: "delete-event" reaches the program.
  gtk_window_close(window_);
  return {};
}

shell::Result<> GtkMainWindow::minimize() {
  gtk_window_iconify(window_);
  return {};
}

shell::Result<> GtkMainWindow::load(const url::Url& address) {
  webkit_web_view_load_uri(view_, address.href().c_str());
  return {};
}

shell::Result<> GtkMainWindow::show_alternate_content(std::string_view html, std::string_view failed_address) {
  page_events_->show_alternate_content(html, failed_address);
  return {};
}

}  // namespace mirvo::gtk
