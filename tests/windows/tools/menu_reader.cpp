// mirvo_menu_reader.dll: lets the probe read a popup menu that another
// process has open. Menus belong to their process, so the probe hooks the
// thread that owns the menu window with `read_menu_hook`; Windows loads this
// library into that thread, where the hook reads the items when the probe
// sends it `read_menu_message` and writes them, as UTF-8 lines
// "TEXT<TAB>CHECKED<TAB>ENABLED", into the probe's shared memory
// "mirvo-probe-menu-<probe's process id>" (the id comes in wParam).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr wchar_t read_menu_message[] = L"mirvo-probe-read-menu";
constexpr std::size_t menu_mapping_size = 64 * 1024;

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::string describe_items(HMENU menu) {
  std::string lines;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = 512;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    lines += utf8(text);
    lines += (info.fState & MFS_CHECKED) ? "\t1" : "\t0";
    lines += (info.fState & MFS_DISABLED) ? "\t0\n" : "\t1\n";
  }
  return lines;
}

void publish(DWORD probe_process, const std::string& lines) {
  const std::wstring name = L"mirvo-probe-menu-" + std::to_wstring(probe_process);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  if (!mapping) return;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, menu_mapping_size)) {
    std::memcpy(view, lines.data(), std::min(lines.size(), menu_mapping_size - 1));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK read_menu_hook(int code, WPARAM wparam, LPARAM lparam) {
  static const UINT message = RegisterWindowMessageW(read_menu_message);
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && call && call->message == message) {
    auto menu = reinterpret_cast<HMENU>(SendMessageW(call->hwnd, MN_GETHMENU, 0, 0));
    publish(static_cast<DWORD>(call->wParam), menu ? describe_items(menu) : std::string());
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
