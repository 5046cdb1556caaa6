#include "shell/win32/network_watch_win32.hpp"

#include <windows.h>
#include <initguid.h>
#include <netlistmgr.h>
#include <ocidl.h>

#include <atomic>
#include <string>

#include "shell/win32/text.hpp"

namespace mirvo::win32 {
namespace {

class ConnectivitySink final : public INetworkListManagerEvents {
 public:
  explicit ConnectivitySink(std::function<void()> available) : available_(std::move(available)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_INetworkListManagerEvents) {
      *out = static_cast<INetworkListManagerEvents*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Any way of being connected may be the one the service is reached by: the
  // manager's own internet probe fails behind many proxies.
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    if (connectivity != NLM_CONNECTIVITY_DISCONNECTED && available_) available_();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
  std::function<void()> available_;
};

shell::Error failure(const char* step, HRESULT result) {
  return shell::Error{std::string("the network list manager: ") + step + ": " + os_error_text(result)};
}

}  // namespace

shell::Result<std::unique_ptr<NetworkWatch>> NetworkWatch::start(std::function<void()> available) {
  INetworkListManager* manager = nullptr;
  HRESULT result = CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                    reinterpret_cast<void**>(&manager));
  if (FAILED(result)) return std::unexpected(failure("creating it", result));
  IConnectionPointContainer* container = nullptr;
  result = manager->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  manager->Release();
  if (FAILED(result)) return std::unexpected(failure("its events", result));
  IConnectionPoint* point = nullptr;
  result = container->FindConnectionPoint(IID_INetworkListManagerEvents, &point);
  container->Release();
  if (FAILED(result)) return std::unexpected(failure("its connectivity events", result));
  auto* sink = new ConnectivitySink(std::move(available));
  DWORD cookie = 0;
  result = point->Advise(sink, &cookie);
  sink->Release();  // the connection point holds it from here on
  if (FAILED(result)) {
    point->Release();
    return std::unexpected(failure("following its events", result));
  }
  return std::unique_ptr<NetworkWatch>(new NetworkWatch(point, cookie));
}

NetworkWatch::~NetworkWatch() {
  point_->Unadvise(cookie_);
  point_->Release();
}

}  // namespace mirvo::win32
