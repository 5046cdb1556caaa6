#include "shell/win32/taskbar_overlay.hpp"

#include <shobjidl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "shell/win32/icon_win32.hpp"
#include "shell/win32/text.hpp"
#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::win32 {
namespace {

constexpr int overlay_size = 16;

// White text on black in a GDI bitmap; the red channel then serves as the
// text's coverage, since GDI writes no alpha.
std::vector<std::uint8_t> text_coverage(std::string_view label) {
  std::vector<std::uint8_t> coverage(overlay_size * overlay_size, 0);
  if (label.empty()) return coverage;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = overlay_size;
  info.bmiHeader.biHeight = -overlay_size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return coverage;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const int height = label.size() <= 1 ? 13 : label.size() == 2 ? 11 : 8;
  HFONT font = CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  std::wstring text = to_utf16(std::string(label));
  RECT box{0, 0, overlay_size, overlay_size};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint8_t*>(bits);
  for (int i = 0; i < overlay_size * overlay_size; ++i) coverage[i] = pixels[i * 4 + 2];
  SelectObject(dc, old_font);
  DeleteObject(font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return coverage;
}

}  // namespace

UniqueHicon make_badge_icon(std::string_view label) {
  const auto text = text_coverage(label);
  shell::RgbaImage image{overlay_size, overlay_size, std::vector<std::uint8_t>(overlay_size * overlay_size * 4, 0)};
  const double centre = overlay_size / 2.0, radius = overlay_size / 2.0;
  for (int y = 0; y < overlay_size; ++y) {
    for (int x = 0; x < overlay_size; ++x) {
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      const double disc = std::clamp(radius - distance, 0.0, 1.0);  // one pixel of soft edge
      const double white = text[y * overlay_size + x] / 255.0;
      std::uint8_t* out = &image.rgba[(y * overlay_size + x) * 4];
      out[0] = static_cast<std::uint8_t>(std::lround(220 + (255 - 220) * white));
      out[1] = static_cast<std::uint8_t>(std::lround(28 + (255 - 28) * white));
      out[2] = static_cast<std::uint8_t>(std::lround(38 + (255 - 38) * white));
      out[3] = static_cast<std::uint8_t>(std::lround(255 * disc));
    }
  }
  return make_icon(image);
}

shell::Result<> set_taskbar_overlay(HWND window, const shell::UnreadBadge& badge) {
  webview2::ComPtr<ITaskbarList3> taskbar;
  HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                    reinterpret_cast<void**>(taskbar.put()));
  if (FAILED(result) || !taskbar) return std::unexpected(shell::Error{"the taskbar is not reachable"});
  if (FAILED(taskbar->HrInit())) return std::unexpected(shell::Error{"the taskbar is not reachable"});
  if (!badge.shown) {
    if (FAILED(taskbar->SetOverlayIcon(window, nullptr, L""))) {
      return std::unexpected(shell::Error{"the taskbar refused to clear the overlay"});
    }
    return {};
  }
  UniqueHicon icon = make_badge_icon(badge.label);
  std::wstring description = to_utf16(badge.description);
  // The taskbar keeps its own copy of the icon.
  if (FAILED(taskbar->SetOverlayIcon(window, icon.get(), description.c_str()))) {
    return std::unexpected(shell::Error{"the taskbar refused the overlay"});
  }
  return {};
}

}  // namespace mirvo::win32
