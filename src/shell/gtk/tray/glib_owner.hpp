// Small owners for the GLib and GIO values the tray keeps: each frees its value
// with the matching GLib call when it goes out of scope.
#pragma once

#include <gio/gio.h>

#include <memory>

namespace mirvo::gtk::tray {

template <auto free_function>
struct GlibDeleter {
  template <class T>
  void operator()(T* value) const {
    if (value != nullptr) free_function(value);
  }
};

template <class T>
using ObjectPtr = std::unique_ptr<T, GlibDeleter<g_object_unref>>;
using VariantPtr = std::unique_ptr<GVariant, GlibDeleter<g_variant_unref>>;
using ErrorPtr = std::unique_ptr<GError, GlibDeleter<g_error_free>>;
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, GlibDeleter<g_dbus_node_info_unref>>;

// Owns a variant whether it arrives floating (from a builder or
// g_variant_new) or as a full reference (a call's reply).
inline VariantPtr own_variant(GVariant* value) {
  return VariantPtr(value == nullptr ? nullptr : g_variant_take_ref(value));
}

}  // namespace mirvo::gtk::tray
