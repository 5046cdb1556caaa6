/*
 * Lists the connected monitors, putting the primary one first. Each comes with its work area as x,
 * y, width and height, and with its DPI. The DPI comes from the per-monitor function when
 * shcore.dll offers it, and from the system setting otherwise.
 */
#include "shell/win32/monitors_win32.hpp"

#include <windows.h>

namespace mirvo::win32 {
namespace {

// GetDpiForMonitor lives in shcore.dll, which the executable does not import:
// it is looked up once, and the system density stands in where it is missing.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int effective_dpi = 0;  // MDT_EFFECTIVE_DPI

GetDpiForMonitorFunction dpi_for_monitor() {
  // Initialised on the first call only, under the language's thread-safe static rule; the library
  // stays loaded for the life of the process.
  static const GetDpiForMonitorFunction function = [] {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  return function;
}

int monitor_dpi(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  // Falls back to the system DPI when the function is missing, fails, or reports a horizontal DPI
  // of zero.
  if (auto function = dpi_for_monitor(); function && SUCCEEDED(function(monitor, effective_dpi, &x, &y)) && x > 0)
    return static_cast<int>(x);
  return static_cast<int>(GetDpiForSystem());
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, RECT*, LPARAM context) {
  auto& monitors = *reinterpret_cast<std::vector<shell::MonitorArea>*>(context);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // A monitor whose info cannot be read is skipped, and enumeration goes on.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& work = info.rcWork;
  // A work rect with left 1920 and right 3840 gives x 1920 and width 1920.
  shell::MonitorArea area{.work_area = {work.left, work.top, work.right - work.left, work.bottom - work.top},
                          .dpi = monitor_dpi(monitor)};
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    monitors.insert(monitors.begin(), area);
  else
    monitors.push_back(area);
  return TRUE;
}

}  // namespace

std::vector<shell::MonitorArea> connected_monitors() {
  std::vector<shell::MonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace mirvo::win32
