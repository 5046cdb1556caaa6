// A small Windows program with which the Wine tests look at, and poke, a
// running mirvo.exe from outside: its windows, its mutex, launch messages,
// tray callbacks and menu commands, the task dialog.
//
//   probe window CLASS [TITLE]     "found hwnd visible iconic x y w h cw ch style exstyle title" or "missing"
//   probe mutex NAME               "exists" or "missing"
//   probe event NAME               sets the named event: "set", or "missing" when it does not exist
//   probe copydata CLASS TITLE TAG HEX   sends WM_COPYDATA, prints "sent RESULT" or "missing"
//   probe post CLASS MSG WPARAM LPARAM   posts a message to the first window of CLASS
//   probe children TITLE           one line per child window of the top-level window TITLE: "CLASS\tTEXT"
//   probe foreground               the class of the foreground window
//   probe menu OWNER_CLASS         the open popup menu of the process that owns the window OWNER_CLASS:
//                                  "found x y w h", then "TEXT\tCHECKED\tENABLED" per item, read inside
//                                  that process by mirvo_menu_reader.dll
//   probe broadcast NAME           posts the registered message NAME to every top-level window
//   probe tray_delete CLASS ID     takes the icon (window of CLASS, ID) out of the notification area
//   probe place CLASS X Y W H      moves and sizes the first window of CLASS, as a user's drag would
//   probe tray_watch               records what programs send the notification area, through
//                                  mirvo_tray_watch.dll in its process; prints "watching" and runs
//                                  until ended
//   probe tray_log                 what tray_watch recorded: "MESSAGE HEX" per Shell_NotifyIconW call
// Text output is UTF-8. Exit status 0 on success, 2 for usage errors, 3 when not found.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void print(const std::string& line) {
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A library of the probe's own, from its folder; null when it is missing.
HMODULE load_beside_probe(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring library(path);
  library.resize(library.find_last_of(L'\\') + 1);
  library += name;
  return LoadLibraryW(library.c_str());
}

std::wstring window_text(HWND window) {
  wchar_t buffer[4096] = {};
  // WM_GETTEXT rather than GetWindowTextW: the latter does not read controls of other processes.
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buffer;
}

std::wstring class_of(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

std::vector<unsigned char> from_hex(const wchar_t* hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    wchar_t pair[3] = {hex[i], hex[i + 1], 0};
    bytes.push_back(static_cast<unsigned char>(std::wcstoul(pair, nullptr, 16)));
  }
  return bytes;
}

int describe(HWND window) {
  if (!window) {
    print("missing");
    return 3;
  }
  RECT rect{};
  RECT client{};
  GetWindowRect(window, &rect);
  GetClientRect(window, &client);
  char line[256];
  std::snprintf(line, sizeof line, "found %p %d %d %ld %ld %ld %ld %ld %ld %08lx %08lx ", static_cast<void*>(window),
                IsWindowVisible(window) ? 1 : 0, IsIconic(window) ? 1 : 0, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, client.right, client.bottom,
                static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  print(line + utf8(window_text(window)));
  return 0;
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
  print(utf8(class_of(child)) + "\t" + utf8(window_text(child)));
  return TRUE;
}

struct MenuSearch {
  DWORD process;
  HWND found;
};

// Popup menus are windows of class "#32768". Wine keeps hidden ones around,
// and other processes may have their own: only a visible one of the owner's
// process counts.
BOOL CALLBACK find_menu(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<MenuSearch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window) || class_of(window) != L"#32768") return TRUE;
  search->found = window;
  return FALSE;
}

// The items of the open popup menu. A menu can only be read in its own
// process: the reader library, hooked into the menu's thread, does that and
// leaves the lines in shared memory named after this probe's process.
int print_menu(const wchar_t* owner_class) {
  MenuSearch search{0, nullptr};
  if (HWND owner = FindWindowW(owner_class, nullptr)) GetWindowThreadProcessId(owner, &search.process);
  if (search.process != 0) EnumWindows(find_menu, reinterpret_cast<LPARAM>(&search));
  HWND window = search.found;
  if (!window) {
    print("missing");
    return 3;
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  char line[128];
  std::snprintf(line, sizeof line, "found %ld %ld %ld %ld", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);

  HMODULE reader = load_beside_probe(L"mirvo_menu_reader.dll");
  auto hook = reader ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(reader, "read_menu_hook"))) : nullptr;
  constexpr DWORD size = 64 * 1024;
  const std::wstring mapping_name = L"mirvo-probe-menu-" + std::to_wstring(GetCurrentProcessId());
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, mapping_name.c_str());
  char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size)) : nullptr;
  HHOOK installed = hook && view ? SetWindowsHookExW(WH_CALLWNDPROC, hook, reader, GetWindowThreadProcessId(window, nullptr))
                                 : nullptr;
  if (!installed) {
    print("failed to hook the menu's thread");
    return 1;
  }
  DWORD_PTR result = 0;
  const LRESULT answered = SendMessageTimeoutW(window, RegisterWindowMessageW(L"mirvo-probe-read-menu"),
                                               GetCurrentProcessId(), 0, SMTO_ABORTIFHUNG, 5000, &result);
  UnhookWindowsHookEx(installed);
  if (!answered) {
    // The menu closed or its thread hung: what the memory holds is no answer.
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    print("missing");
    return 3;
  }
  print(line);
  std::string items(view, strnlen(view, size));
  if (!items.empty() && items.back() == '\n') items.pop_back();
  if (!items.empty()) print(items);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

constexpr DWORD tray_mapping_size = 1u << 20;

// Stays running, holding the shared memory the recording goes to.
int watch_tray() {
  // Wine starts the desktop process, and its notification area, with the
  // first program that asks for the desktop.
  GetDesktopWindow();
  HWND tray = nullptr;
  for (int tries = 0; tries < 300 && !(tray = FindWindowW(L"Shell_TrayWnd", nullptr)); ++tries) Sleep(100);
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, tray_mapping_size,
                                      L"mirvo-probe-tray");
  HMODULE watcher = load_beside_probe(L"mirvo_tray_watch.dll");
  auto hook = watcher ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(watcher, "watch_tray_hook")))
                      : nullptr;
  HHOOK installed = tray && mapping && hook
                        ? SetWindowsHookExW(WH_CALLWNDPROC, hook, watcher, GetWindowThreadProcessId(tray, nullptr))
                        : nullptr;
  if (!installed) {
    print(tray ? "failed to hook the notification area" : "missing");
    return tray ? 1 : 3;
  }
  // The hook subclasses the window from inside its process; from then on
  // the recording goes on without this process.
  SendMessageTimeoutW(tray, RegisterWindowMessageW(L"mirvo-probe-watch-tray"), 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  UnhookWindowsHookEx(installed);
  print("watching");
  // The shared memory lives as long as a handle to it: this process keeps one.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

int print_tray_log() {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"mirvo-probe-tray");
  const auto* view = mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (!view) {
    print("missing");
    return 3;
  }
  std::uint32_t used = 0;
  std::memcpy(&used, view, 4);
  std::uint32_t at = 4;
  static const char digits[] = "0123456789abcdef";
  while (at + 8 <= used) {
    std::uint32_t header[2];
    std::memcpy(header, view + at, 8);
    at += 8;
    std::string line = std::to_string(header[0]) + " ";
    for (std::uint32_t i = 0; i < header[1] && at + i < used; ++i) {
      line += digits[view[at + i] >> 4];
      line += digits[view[at + i] & 15];
    }
    at += header[1];
    print(line);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring command = argv[1];
  if (command == L"window" && argc >= 3) {
    return describe(FindWindowW(argv[2], argc >= 4 ? argv[3] : nullptr));
  }
  if (command == L"mutex" && argc == 3) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, argv[2]);
    print(mutex ? "exists" : "missing");
    if (mutex) CloseHandle(mutex);
    return mutex ? 0 : 3;
  }
  if (command == L"event" && argc == 3) {
    // Sets a named event: "set", or "missing" when no one made it yet.
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    print(event ? "set" : "missing");
    if (!event) return 3;
    SetEvent(event);
    CloseHandle(event);
    return 0;
  }
  if (command == L"copydata" && argc == 6) {
    HWND window = FindWindowW(argv[2], argv[3]);
    if (!window) {
      print("missing");
      return 3;
    }
    std::vector<unsigned char> payload = from_hex(argv[5]);
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(std::wcstoull(argv[4], nullptr, 10));
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = payload.empty() ? nullptr : payload.data();
    DWORD_PTR result = 0;
    LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000,
                                       &result);
    print("sent " + std::to_string(sent ? static_cast<long long>(result) : -1));
    return 0;
  }
  if (command == L"post" && argc == 6) {
    HWND window = FindWindowW(argv[2], nullptr);
    if (!window) {
      print("missing");
      return 3;
    }
    PostMessageW(window, static_cast<UINT>(std::wcstoul(argv[3], nullptr, 0)),
                 static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 0)),
                 static_cast<LPARAM>(std::wcstoll(argv[5], nullptr, 0)));
    print("posted");
    return 0;
  }
  // Returns once the window procedure has handled the message, so what it
  // changed can be checked right away.
  if (command == L"send" && argc == 6) {
    HWND window = FindWindowW(argv[2], nullptr);
    if (!window) {
      print("missing");
      return 3;
    }
    DWORD_PTR result = 0;
    LRESULT sent = SendMessageTimeoutW(window, static_cast<UINT>(std::wcstoul(argv[3], nullptr, 0)),
                                       static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 0)),
                                       static_cast<LPARAM>(std::wcstoll(argv[5], nullptr, 0)), SMTO_NORMAL, 10000,
                                       &result);
    print(sent ? "sent" : "timeout");
    return sent ? 0 : 3;
  }
  if (command == L"children" && argc == 3) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (!window) {
      print("missing");
      return 3;
    }
    EnumChildWindows(window, print_child, 0);
    return 0;
  }
  if (command == L"menu" && argc == 3) return print_menu(argv[2]);
  if (command == L"broadcast" && argc == 3) {
    // Sent, as Explorer does: when it returns, every top-level window has handled it.
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(argv[2]), 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    print("sent");
    return 0;
  }
  if (command == L"tray_delete" && argc == 4) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = FindWindowW(argv[2], nullptr);
    data.uID = static_cast<UINT>(std::wcstoul(argv[3], nullptr, 0));
    print(data.hWnd && Shell_NotifyIconW(NIM_DELETE, &data) ? "deleted" : "missing");
    return 0;
  }
  if (command == L"place" && argc == 7) {
    HWND window = FindWindowW(argv[2], nullptr);
    if (!window) {
      print("missing");
      return 3;
    }
    const int x = std::wcstol(argv[3], nullptr, 10);
    const int y = std::wcstol(argv[4], nullptr, 10);
    const int width = std::wcstol(argv[5], nullptr, 10);
    const int height = std::wcstol(argv[6], nullptr, 10);
    print(SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE) ? "placed" : "failed");
    return 0;
  }
  if (command == L"tray_watch") return watch_tray();
  if (command == L"tray_log") return print_tray_log();
  if (command == L"foreground") {
    HWND window = GetForegroundWindow();
    print(window ? utf8(class_of(window)) : "none");
    return 0;
  }
  return 2;
}
