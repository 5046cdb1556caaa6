/*
 * Finds the WebView2 runtime's entry library and reads the loader overrides. Each override comes
 * from its environment variable when that is set; otherwise it comes from the policy registry,
 * under HKLM and then HKCU, trying the process's model id, the executable name and, for most
 * settings, "*". locate_runtime treats a given browser folder as a fixed runtime. Otherwise it
 * walks the channel order from runtime_search.hpp and takes the first EdgeUpdate registration
 * whose folder names a version no older than the minimum and holds the entry library.
 */
#include "shell/win32/webview2/runtime_locator.hpp"

#include <shobjidl.h>

#include <array>
#include <vector>

#include "shell/win32/executable_path.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {
namespace {

constexpr wchar_t policy_root[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr wchar_t entry_dll_suffix[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

std::optional<std::wstring> environment_value(const wchar_t* name) {
  // Asked with no buffer, the call returns the size needed including the terminator, or zero when
  // the variable is unset.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // A value that is empty, or that grew between the two calls, counts as unset.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

std::optional<std::wstring> registry_string(HKEY root, const std::wstring& key, const std::wstring& name,
                                            REGSAM view = 0) {
  DWORD bytes = 0;
  // The 32-bit view becomes the flag that makes RegGetValueW read the WOW6432 subkey; any other
  // view reads the default one.
  const DWORD flags = RRF_RT_REG_SZ | (view == KEY_WOW64_32KEY ? RRF_SUBKEY_WOW6432KEY : 0);
  if (RegGetValueW(root, key.c_str(), name.c_str(), flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  // One spare character beyond the reported byte count leaves room for a terminator.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(root, key.c_str(), name.c_str(), flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // The text is cut at its first terminator, dropping the one RegGetValueW wrote and the spare
  // character.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

// Everything before the last separator, for example "C:\a\b.exe" gives "C:\a"; a path with no
// separator gives an empty string.
std::wstring directory_of(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The names a policy value may have, in the order they are tried: the
// process's application user model id, the executable's file name, then "*".
std::vector<std::wstring> policy_application_ids(bool allow_wildcard) {
  std::vector<std::wstring> ids;
  PWSTR model_id = nullptr;
  // A process with no explicit model id fails the call and adds no name; take_co_string frees the
  // returned string.
  if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&model_id)) && model_id) ids.push_back(take_co_string(model_id));
  const auto exe = win32::executable_path().value_or(std::wstring());
  const auto slash = exe.find_last_of(L"\\/");
  ids.push_back(slash == std::wstring::npos ? exe : exe.substr(slash + 1));
  if (allow_wildcard) ids.push_back(L"*");
  return ids;
}

std::optional<std::wstring> policy_value(const wchar_t* setting, bool allow_wildcard) {
  const std::wstring key = std::wstring(policy_root) + setting;
  // Every id is tried under HKLM before any under HKCU, so a machine policy wins over a user one,
  // and the first value found is returned.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const auto& id : policy_application_ids(allow_wildcard))
      if (auto value = registry_string(root, key, id)) return value;
  return std::nullopt;
}

std::optional<std::wstring> override_value(const wchar_t* variable, const wchar_t* setting,
                                           bool allow_wildcard = true) {
  // A non-empty environment variable wins over every policy value.
  if (auto value = environment_value(variable)) return value;
  return policy_value(setting, allow_wildcard);
}

std::optional<std::string> narrow(std::optional<std::wstring> value) {
  if (!value) return std::nullopt;
  return to_utf8(*value);
}

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A directory of that name does not count.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_absolute(const std::wstring& path) {
  // Drive paths ("C:...") and paths starting with two backslashes are absolute; anything else,
  // even "\dir", is joined to the executable's folder.
  return (path.size() >= 2 && path[1] == L':') || path.starts_with(L"\\\\");
}

// The product version in the entry library's version resource.
std::optional<std::wstring> file_product_version(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return std::nullopt;
  // Each 32-bit word splits into two 16-bit parts: MS 0x00910000 and LS 0x0ED80030 give
  // 145.0.3800.48.
  const RuntimeVersion version{{HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
                                HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS)}};
  return to_utf16(to_string(version));
}

std::expected<RuntimeLocation, HRESULT> fixed_runtime(std::wstring folder) {
  // A relative folder is resolved against the executable's folder, then trailing separators are
  // dropped so the suffix joins with exactly one backslash.
  if (!is_absolute(folder)) folder = directory_of(win32::executable_path().value_or(std::wstring())) + L"\\" + folder;
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  // A folder of the Edge browser itself is not a WebView2 runtime.
  if ((folder + L"\\").find(L"\\Edge\\Application\\") != std::wstring::npos)
    return std::unexpected(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  RuntimeLocation location;
  location.entry_dll = folder + entry_dll_suffix;
  location.runtime_type = 1;
  if (!file_exists(location.entry_dll)) return std::unexpected(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The version comes from the library's resource, else from the folder's last component; if
  // neither yields one, the location keeps an empty version.
  if (auto version = file_product_version(location.entry_dll)) {
    location.version = *version;
  } else if (auto from_folder = version_of_runtime_folder(to_utf8(folder))) {
    location.version = to_utf16(to_string(*from_folder));
  }
  return location;
}

// One channel's registration, per machine first, then per user. The EdgeUpdate
// keys live in the 32-bit registry view.
std::optional<RuntimeLocation> installed_runtime(ReleaseChannel channel) {
  // Each channel's EdgeUpdate client-state key is named by its application id from
  // runtime_search.hpp.
  const std::wstring key = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\" + to_utf16(channel_guid(channel));
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    auto folder = registry_string(root, key, L"EBWebView", KEY_WOW64_32KEY);
    // A missing or empty registration moves on to the next root.
    if (!folder || folder->empty()) continue;
    while (!folder->empty() && (folder->back() == L'\\' || folder->back() == L'/')) folder->pop_back();
    // The registered folder must end in a four-part version such as
    // "...\Application\145.0.3800.47"; one that does not parse is skipped.
    const auto version = version_of_runtime_folder(to_utf8(*folder));
    if (!version) continue;
    if (*version < minimum_runtime_version) {
      const std::wstring line = L"WebView2: skipped an incompatible version " + to_utf16(to_string(*version)) +
                                L" in " + *folder + L" (older than " +
                                to_utf16(to_string(minimum_runtime_version)) + L")\n";
      // The line goes only to an attached debugger; the search continues with the per-user root
      // and then the next channel.
      OutputDebugStringW(line.c_str());
      continue;
    }
    RuntimeLocation location;
    location.entry_dll = *folder + entry_dll_suffix;
    // A registration whose library is missing is skipped, like one without a version.
    if (!file_exists(location.entry_dll)) continue;
    location.runtime_type = 0;
    // For example "145.0.3800.47 beta" on the beta channel.
    location.version = to_utf16(to_string(*version)) + to_utf16(channel_suffix(channel));
    return location;
  }
  return std::nullopt;
}

}  // namespace

LoaderOverrides read_loader_overrides() {
  LoaderOverrides overrides;
  overrides.browser_folder = override_value(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder");
  // "*" would give every program the same data folder, so it does not count here.
  overrides.user_data_folder = override_value(L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder", false);
  // The channel texts are narrowed to UTF-8 for the portable parser; each stays absent when
  // neither source sets it.
  overrides.channels.release_channels = narrow(override_value(L"WEBVIEW2_RELEASE_CHANNELS", L"ReleaseChannels"));
  overrides.channels.channel_search_kind =
      narrow(override_value(L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"ChannelSearchKind"));
  overrides.channels.release_channel_preference =
      narrow(override_value(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"ReleaseChannelPreference"));
  return overrides;
}

std::expected<RuntimeLocation, HRESULT> locate_runtime(const std::optional<std::wstring>& browser_folder,
                                                       const ChannelOverrides& channels) {
  // A non-empty browser folder decides alone: if it fails, no installed channel is tried.
  if (browser_folder && !browser_folder->empty()) return fixed_runtime(*browser_folder);
  for (auto channel : channel_search_order(channels))
    if (auto location = installed_runtime(channel)) return *location;
  return std::unexpected(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

}  // namespace mirvo::webview2
