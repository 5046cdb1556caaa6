/*
 * Reads the top-level document's background colours after each finished load and paints the view
 * and its window in a given colour until a document paints. PageColourReader runs the shared
 * page-colours script in a script world of its own, takes up to three string entries from the
 * array it returns, and hands them to the handler with the view's current address. The cancellable
 * is cancelled in the destructor, so a read still pending then never reaches a freed reader.
 * show_background keeps one CSS provider on the window under the same key, and each call replaces
 * the one before.
 */
#include "shell/gtk/page_colours.hpp"

#include <string>
#include <utility>
#include <vector>

#include "shell/page_colours_script.hpp"

namespace mirvo::gtk {
namespace {

// Serves both as the script world's name and as the window's data key for its background CSS
// provider.
constexpr char colour_world[] = "mirvo-page-colours";

// Maps 0–255 channels to GDK's 0–1 range, always opaque; e.g. a red of 128 becomes about 0.502.
GdkRGBA rgba_of(shell::Rgb colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

}  // namespace

PageColourReader::PageColourReader(WebKitWebView* view, shell::PageColoursHandler handler)
    : view_(view),
      handler_(std::move(handler)),
      cancellable_(g_cancellable_new()),
      load_changed_(view,
                    g_signal_connect(view, "load-changed", G_CALLBACK(&PageColourReader::on_load_changed), this)) {}

PageColourReader::~PageColourReader() { g_cancellable_cancel(cancellable_.get()); }

void PageColourReader::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PageColourReader*>(data);
  // Only a finished load is read, and nothing is read without a handler.
  if (event != WEBKIT_LOAD_FINISHED || !self->handler_) return;
  webkit_web_view_evaluate_javascript(view, shell::page_colours_script, -1, colour_world, nullptr,
                                      self->cancellable_.get(), &PageColourReader::on_read, self);
}

void PageColourReader::on_read(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw_error = nullptr;
  GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error));
  GErrorPtr error(raw_error);
  // Cancelled: `data` is gone. Any other failure (no document, a page that
  // went away meanwhile) has nothing to tell.
  if (!value || !jsc_value_is_array(value.get())) return;
  auto* self = static_cast<PageColourReader*>(data);
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  shell::PageColours colours{.document = uri ? uri : ""};
  // Only indices 0 to 2 are read, and an entry that is missing or not a string is skipped; e.g.
  // ["#fff", 5, "#000"] yields two backgrounds, and an empty array yields none.
  for (guint i = 0; i < 3; ++i) {
    GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(value.get(), i));
    if (!item || !jsc_value_is_string(item.get())) continue;
    GCharPtr text(jsc_value_to_string(item.get()));
    colours.backgrounds.emplace_back(text.get());
  }
  self->handler_(colours);
}

void show_background(GtkWindow* window, WebKitWebView* view, shell::Rgb colour) {
  const GdkRGBA rgba = rgba_of(colour);
  webkit_web_view_set_background_color(view, &rgba);
  char css[64];
  // E.g. red 255, green 128, blue 0 gives "window { background-color: #ff8000; }", well within 64
  // bytes.
  g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", colour.red, colour.green, colour.blue);
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  // Replaces the one added before, if any: the same priority, added later.
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
  // The old provider is taken off the style context before set_data_full below drops the window's
  // reference to it.
  if (auto* old = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(window), colour_world)))
    gtk_style_context_remove_provider(style, old);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The window now owns the provider's reference; GLib unrefs it when the key is set again or the
  // window is finalized.
  g_object_set_data_full(G_OBJECT(window), colour_world, provider.release(), g_object_unref);
}

shell::Rgb theme_background(GtkWindow* window) {
  // Starts as white, which stays when the theme defines no theme_bg_color.
  GdkRGBA rgba{1, 1, 1, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(GTK_WIDGET(window)), "theme_bg_color", &rgba);
  auto channel = [](double value) {
    // Clamps, then rounds to the nearest step: 0.5 gives 0.5 * 255 + 0.5 = 128, 1.2 gives 255, and
    // -0.1 gives 0.
    return static_cast<std::uint8_t>(value <= 0 ? 0 : value >= 1 ? 255 : value * 255 + 0.5);
  };
  return {channel(rgba.red), channel(rgba.green), channel(rgba.blue)};
}

}  // namespace mirvo::gtk
