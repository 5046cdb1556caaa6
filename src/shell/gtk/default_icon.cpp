#include "shell/gtk/default_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/identity.hpp"

namespace mirvo::gtk {
namespace {

constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

std::vector<std::string> icon_search_folders(const std::string& executable_path) {
  GCharPtr bin(g_path_get_dirname(executable_path.c_str()));
  std::string dir = bin.get();
  // Beside a build tree the icons sit in the source's icons/ folder; the
  // compiled-in path covers that. An installed copy uses the hicolor theme.
  std::vector<std::string> folders;
#ifdef MIRVO_SOURCE_ICONS_DIR
  folders.push_back(MIRVO_SOURCE_ICONS_DIR);
#endif
  folders.push_back(dir + "/../share/icons/hicolor/%/apps");
  folders.push_back("/usr/share/icons/hicolor/%/apps");
  return folders;
}

std::optional<shell::IconBitmap> load_icon_bitmap(const std::vector<std::string>& folders, int wanted) {
  for (const auto& folder : folders) {
    // Either a plain folder of "<n>x<n>.png" files or a hicolor theme whose
    // "%" stands for "<n>x<n>" and whose files carry the application id.
    bool theme = folder.find('%') != std::string::npos;
    auto path_for = [&](int size) {
      std::string box = std::to_string(size) + "x" + std::to_string(size);
      if (!theme) return folder + "/" + box + ".png";
      std::string path = folder;
      path.replace(path.find('%'), 1, box);
      return path + "/" + application_id + ".png";
    };
    std::string best;
    for (int size : sizes) {
      std::string path = path_for(size);
      if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
      best = path;
      if (size >= wanted) break;
    }
    if (best.empty()) continue;
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file_at_size(best.c_str(), wanted, wanted, nullptr));
    if (!pixbuf) continue;
    if (!gdk_pixbuf_get_has_alpha(pixbuf.get())) pixbuf = adopt(gdk_pixbuf_add_alpha(pixbuf.get(), FALSE, 0, 0, 0));
    int width = gdk_pixbuf_get_width(pixbuf.get());
    int height = gdk_pixbuf_get_height(pixbuf.get());
    int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    shell::IconBitmap bitmap{width, height, {}, {}};
    bitmap.bgra.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guint8* p = row + x * 4;
        bitmap.bgra.insert(bitmap.bgra.end(), {p[2], p[1], p[0], p[3]});
      }
    }
    return bitmap;
  }
  return std::nullopt;
}

}  // namespace mirvo::gtk
