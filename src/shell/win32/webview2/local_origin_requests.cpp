/*
 * Answers a web resource request for the local origin from the asset lookup. The status, headers
 * and body go into a response over an in-memory stream.
 */
#include "shell/win32/webview2/local_origin_requests.hpp"

#include <shlwapi.h>

#include <string>

#include "shell/local_origin.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2 {

void answer_local_request(const shell::AssetLookup& assets, ICoreWebView2Environment& environment,
                          ICoreWebView2WebResourceRequestedEventArgs& args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  // Any failure reading the request or its address returns without setting a response.
  if (FAILED(args.get_Request(request.put())) || !request) return;
  LPWSTR raw_uri = nullptr;
  if (FAILED(request->get_Uri(&raw_uri))) return;
  const auto target = url::parse(to_utf8(take_co_string(raw_uri)));
  if (!target) return;

  const auto answer = shell::serve_local_request(target->pathname(), assets);
  // These defaults make a 404 with no headers and an empty body when serve_local_request gives no
  // answer. A found answer keeps its status, with reason OK only for 200.
  int status = 404;
  const wchar_t* reason = L"Not Found";
  std::wstring headers;
  std::string body;
  if (answer) {
    status = answer->status;
    reason = status == 200 ? L"OK" : L"";
    headers = L"Content-Type: " + to_utf16(answer->content_type);
    body = answer->body;
  }
  // SHCreateMemStream copies the bytes into a new stream holding one reference, which is adopted,
  // so `body` need not outlive it.
  auto stream = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), UINT(body.size())));
  if (!stream) return;
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (FAILED(environment.CreateWebResourceResponse(stream.get(), status, reason, headers.c_str(), response.put())))
    return;
  args.put_Response(response.get());
}

}  // namespace mirvo::webview2
