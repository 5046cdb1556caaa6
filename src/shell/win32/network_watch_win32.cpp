#include "shell/win32/network_watch_win32.hpp"

#include <windows.h>
#include <initguid.h>
#include <netlistmgr.h>
#include <ocidl.h>

#include <string>

#include "shell/win32/text.hpp"

// The Network List Manager's events interface comes from the system's headers.
template <>
inline constexpr const GUID& mirvo::webview2::com_iid<INetworkListManagerEvents> = IID_INetworkListManagerEvents;

namespace mirvo::win32 {
namespace {

class ConnectivitySink final : public webview2::ComObject<INetworkListManagerEvents> {
 public:
  explicit ConnectivitySink(std::function<void()> available) : available_(std::move(available)) {}

  // Any way of being connected may be the one the service is reached by: the
  // manager's own internet probe fails behind many proxies.
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    if (connectivity != NLM_CONNECTIVITY_DISCONNECTED && available_) available_();
    return S_OK;
  }

 private:
  std::function<void()> available_;
};

shell::Error failure(const char* step, HRESULT result) {
  return shell::Error{std::string("the network list manager: ") + step + ": " + os_error_text(result)};
}

}  // namespace

shell::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start(std::function<void()> available) {
  webview2::ComPtr<INetworkListManager> manager;
  HRESULT result = CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                    reinterpret_cast<void**>(manager.put()));
  if (FAILED(result)) return std::unexpected(failure("creating it", result));
  webview2::ComPtr<IConnectionPointContainer> container;
  result = manager->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.put()));
  if (FAILED(result)) return std::unexpected(failure("its events", result));
  webview2::ComPtr<IConnectionPoint> point;
  result = container->FindConnectionPoint(IID_INetworkListManagerEvents, point.put());
  if (FAILED(result)) return std::unexpected(failure("its connectivity events", result));
  // The connection point holds the sink from here on.
  const auto sink = webview2::make_com<ConnectivitySink>(std::move(available));
  DWORD cookie = 0;
  result = point->Advise(sink.get(), &cookie);
  if (FAILED(result)) return std::unexpected(failure("following its events", result));
  return std::unique_ptr<NetworkWatch>(new NetworkWatch(std::move(point), cookie));
}

NetworkWatch::~NetworkWatch() { point_->Unadvise(cookie_); }

}  // namespace mirvo::win32
