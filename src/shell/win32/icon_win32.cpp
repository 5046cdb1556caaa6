/*
 * Turns the executable's icon resource into raw pixels, and raw RGBA images into icons. Loading
 * splits the icon with GetIconInfo into colour and mask bitmaps, owned by Unique wrappers, then
 * reads both as 32-bit top-down rows through the screen DC. Making goes the other way: RGBA
 * becomes BGRA in a DIB section, which is paired with an all-zero mask. Any failure gives an empty
 * result, never a partial one.
 */
#include "shell/win32/icon_win32.hpp"

#include <cstring>
#include <vector>

namespace mirvo::win32 {
namespace {

BITMAPINFO top_down_32bit(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top of the image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

bool read_pixels(HDC dc, HBITMAP bitmap, int width, int height, std::vector<std::uint8_t>& out) {
  BITMAPINFO info = top_down_32bit(width, height);
  // Four bytes per pixel, so 32 x 32 needs 4096 bytes; GetDIBits returns the number of lines
  // copied, and any count short of `height` is a failure.
  out.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS) == height;
}

}  // namespace

std::optional<shell::IconBitmap> load_application_icon() {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  // GetSystemMetrics gives 0 when it fails; the size then falls back to 32.
  if (width < 1) width = 32;
  if (height < 1) height = 32;
  UniqueHicon icon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(application_icon_id),
                                                 IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  if (!icon) return std::nullopt;

  ICONINFO parts{};
  if (!GetIconInfo(icon.get(), &parts)) return std::nullopt;
  // GetIconInfo gives the caller both bitmaps, so they are deleted on every return below.
  UniqueHbitmap colour(parts.hbmColor);
  UniqueHbitmap mask(parts.hbmMask);
  // A monochrome icon has a mask bitmap but no colour bitmap.
  if (!colour) return std::nullopt;  // monochrome

  BITMAP size{};
  if (!GetObjectW(colour.get(), sizeof(size), &size) || size.bmWidth < 1 || size.bmHeight < 1) return std::nullopt;

  shell::IconBitmap result;
  result.width = size.bmWidth;
  result.height = size.bmHeight;
  UniqueScreenDc dc(GetDC(nullptr));
  if (!dc || !read_pixels(dc.get(), colour.get(), result.width, result.height, result.bgra)) return std::nullopt;

  std::vector<std::uint8_t> mask_pixels;
  if (mask && read_pixels(dc.get(), mask.get(), result.width, result.height, mask_pixels)) {
    result.mask.resize(static_cast<std::size_t>(result.width) * result.height);
    // Read as 32-bit, each mask pixel is black or white, so its first byte alone decides whether
    // it is set.
    for (std::size_t i = 0; i < result.mask.size(); ++i) result.mask[i] = mask_pixels[i * 4] ? 0xFF : 0;
  }
  return result;
}

UniqueHicon make_icon(const shell::RgbaImage& image) {
  if (image.width < 1 || image.height < 1 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    // The byte count must match exactly: a 2 x 2 image needs 16 bytes.
    return {};
  }
  BITMAPINFO info = top_down_32bit(image.width, image.height);
  void* bits = nullptr;
  UniqueScreenDc dc(GetDC(nullptr));
  UniqueHbitmap colour(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour || !bits) return {};
  auto* bgra = static_cast<std::uint8_t*>(bits);
  // Red and blue swap places; green and alpha stay.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    bgra[i] = image.rgba[i + 2];
    bgra[i + 1] = image.rgba[i + 1];
    bgra[i + 2] = image.rgba[i];
    bgra[i + 3] = image.rgba[i + 3];
  }
  // An all-zero AND mask: the colour bitmap's alpha decides transparency.
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>((image.width + 15) / 16 * 2) * image.height, 0);
  // 1-bit rows are padded to 16 bits: a width of 20 gives (20 + 15) / 16 * 2 = 4 bytes per row.
  UniqueHbitmap mask(CreateBitmap(image.width, image.height, 1, 1, zeros.data()));
  if (!mask) return {};
  ICONINFO parts{};
  parts.fIcon = TRUE;
  parts.hbmColor = colour.get();
  parts.hbmMask = mask.get();
  return UniqueHicon(CreateIconIndirect(&parts));
}

}  // namespace mirvo::win32
