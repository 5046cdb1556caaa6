// The end of a top-level navigation: whether a document arrived, why not, and
// the HTTP status of the answer.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

// Why a navigation ended without a document. The runtime may report values
// added after these: every switch over it needs a default branch.
enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("30d68b7d-20d9-4752-a9ca-ec8448fbb5c1");
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;                          // 5
};

// Runtimes older than this version do not tell the HTTP status.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
  static constexpr GUID iid = make_iid("fdf8b738-ee1e-4db2-a329-8d7d7b74d792");
  virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) = 0;  // 6
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("d33a35bf-1c49-4f98-93ab-006e0533fe1c");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

}  // namespace mirvo::webview2
