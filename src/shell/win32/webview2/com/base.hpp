// Building blocks of the hand-written WebView2 COM declarations: interface
// identifiers parsed from their text form, placeholder slots, and the enums and
// structs that the declared methods take.
//
// Every interface is a single-inheritance chain of virtual methods, in vtable
// order, without a virtual destructor. Methods this program neither calls nor
// implements keep their place as placeholders returning E_NOTIMPL, so that an
// object built here (the runtime test double, the program's own handlers) and
// a runtime object agree on every slot.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

namespace mirvo::webview2 {

namespace detail {

// Declared only: reaching it stops the compile-time evaluation of a malformed
// identifier with an error that names the fault (the build has no exceptions).
void malformed_interface_identifier();

constexpr unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
  malformed_interface_identifier();
  return 0;
}

constexpr std::uint64_t hex_value(const char* text, int digits) {
  std::uint64_t value = 0;
  for (int i = 0; i < digits; ++i) value = value * 16 + hex_digit(text[i]);
  return value;
}

}  // namespace detail

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" to a GUID, at compile time.
consteval GUID make_iid(const char (&text)[37]) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    detail::malformed_interface_identifier();
  }
  GUID iid{};
  iid.Data1 = static_cast<unsigned long>(detail::hex_value(text, 8));
  iid.Data2 = static_cast<unsigned short>(detail::hex_value(text + 9, 4));
  iid.Data3 = static_cast<unsigned short>(detail::hex_value(text + 14, 4));
  iid.Data4[0] = static_cast<unsigned char>(detail::hex_value(text + 19, 2));
  iid.Data4[1] = static_cast<unsigned char>(detail::hex_value(text + 21, 2));
  for (int i = 0; i < 6; ++i) iid.Data4[2 + i] = static_cast<unsigned char>(detail::hex_value(text + 24 + 2 * i, 2));
  return iid;
}

// A vtable slot that this program never calls. Its parameters are left out:
// only its position matters.
#define MIRVO_COM_UNUSED_SLOT(name) \
  virtual HRESULT STDMETHODCALLTYPE name() { return E_NOTIMPL; }

// ---- Enums (all 32-bit) -------------------------------------------------------

enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};

enum COREWEBVIEW2_PREFERRED_COLOR_SCHEME : std::int32_t {
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO = 0,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT = 1,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK = 2,
};

enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
};

// The kind of process that failed, as ICoreWebView2ProcessFailedEventArgs
// reports it (only the values this program tells apart: the runtime reports
// more, which every switch leaves to its default). A renderer's failure goes
// to the program's recovery; the restart after a browser exit uses the
// environment's BrowserProcessExited event instead.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
};

// The release channels, as bits (ICoreWebView2EnvironmentOptions7).
enum COREWEBVIEW2_RELEASE_CHANNELS : std::uint32_t {
  COREWEBVIEW2_RELEASE_CHANNELS_NONE = 0,
  COREWEBVIEW2_RELEASE_CHANNELS_STABLE = 0x1,
  COREWEBVIEW2_RELEASE_CHANNELS_BETA = 0x2,
  COREWEBVIEW2_RELEASE_CHANNELS_DEV = 0x4,
  COREWEBVIEW2_RELEASE_CHANNELS_CANARY = 0x8,
};

// ---- Structs -------------------------------------------------------------------

// Every add_* hands one back; remove_* takes it by value.
struct EventToken {
  std::int64_t value;
};
static_assert(sizeof(EventToken) == 8);

// Alpha first.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};
static_assert(sizeof(COREWEBVIEW2_COLOR) == 4);

// ---- Interfaces only passed around as pointers --------------------------------

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2ControllerOptions;
struct ICoreWebView2Environment;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2Profile;
struct ICoreWebView2Settings;
struct ICoreWebView2Deferral;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
// Never read: the event alone says that the browser process is gone.
struct ICoreWebView2BrowserProcessExitedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceResponse;

}  // namespace mirvo::webview2
