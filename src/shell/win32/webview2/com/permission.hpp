// A page's request for a permission (notifications, camera, location, ...).
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

// Newer runtimes report kinds beyond these; every switch needs a default.
enum COREWEBVIEW2_PERMISSION_KIND : std::int32_t {
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
};

enum COREWEBVIEW2_PERMISSION_STATE : std::int32_t {
  // DEFAULT leaves the decision to the runtime's own handling, which may prompt the user. ALLOW
  // and DENY settle the request without a prompt.
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};

// The handler reads the requesting URI and the kind, then answers through put_State.
struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("973ae2ef-ff18-4894-8fb2-3c758f046810");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                                   // 3
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) = 0;  // 4
  MIRVO_COM_UNUSED_SLOT(get_IsUserInitiated)                                                     // 5
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;        // 6
  // With no deferral taken, the state must be set before Invoke returns; a state left at DEFAULT
  // falls back to the runtime.
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;         // 7
  MIRVO_COM_UNUSED_SLOT(GetDeferral)                                                             // 8
};

}  // namespace mirvo::webview2
