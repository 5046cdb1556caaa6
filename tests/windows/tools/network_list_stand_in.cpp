// A stand-in for the system's Network List Manager, for the Wine tests: Wine's
// own accepts connectivity event sinks but never calls them. The recovery test
// registers this library as the manager's in-process server for its user.
//
// Its connectivity is constant; what matters is the event. Once a program has
// subscribed, the named event "mirvo-test-connectivity-changed" exists; each
// time a test sets it (mirvo_probe event NAME), every subscriber hears
// ConnectivityChanged(NLM_CONNECTIVITY_IPV4_INTERNET) on the thread that
// subscribed, as through COM in a single-threaded apartment.
#include <windows.h>
#include <initguid.h>
#include <netlistmgr.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <map>

namespace {

constexpr wchar_t changed_event_name[] = L"mirvo-test-connectivity-changed";
constexpr UINT deliver_message = WM_APP + 7;

class Manager final : public INetworkListManager, public IConnectionPointContainer, public IConnectionPoint {
 public:
  // IUnknown, shared by the three interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_INetworkListManager)
      *out = static_cast<INetworkListManager*>(this);
    else if (iid == IID_IConnectionPointContainer)
      *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IConnectionPoint)
      *out = static_cast<IConnectionPoint*>(this);
    else
      return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch and INetworkListManager: nothing the program asks for.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetNetworks(NLM_ENUM_NETWORK, IEnumNetworks**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNetwork(GUID, INetwork**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNetworkConnections(IEnumNetworkConnections**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNetworkConnection(GUID, INetworkConnection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsConnectedToInternet(VARIANT_BOOL* connected) override {
    return *connected = VARIANT_TRUE, S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsConnected(VARIANT_BOOL* connected) override { return *connected = VARIANT_TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE GetConnectivity(NLM_CONNECTIVITY* connectivity) override {
    return *connectivity = NLM_CONNECTIVITY_IPV4_INTERNET, S_OK;
  }

  // IConnectionPointContainer: the connectivity events only.
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (iid != IID_INetworkListManagerEvents) return *point = nullptr, CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }

  // IConnectionPoint.
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    return *iid = IID_INetworkListManagerEvents, S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    *container = this;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    auto found = sinks().find(cookie);
    if (found == sinks().end()) return CONNECT_E_NOCONNECTION;
    found->second->Release();
    sinks().erase(found);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // Every subscriber of the process, by cookie; touched on the subscribing thread only.
  static std::map<DWORD, INetworkListManagerEvents*>& sinks() {
    static std::map<DWORD, INetworkListManagerEvents*> all;
    return all;
  }

 private:
  std::atomic<ULONG> references_{1};
};

LRESULT CALLBACK deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != deliver_message) return DefWindowProcW(window, message, wparam, lparam);
  // A copy: a subscriber may unsubscribe from inside its handler.
  auto sinks = Manager::sinks();
  for (auto& [cookie, sink] : sinks) sink->ConnectivityChanged(NLM_CONNECTIVITY_IPV4_INTERNET);
  return 0;
}

DWORD WINAPI wait_for_changes(void* window) {
  HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, changed_event_name);
  while (changed && WaitForSingleObject(changed, INFINITE) == WAIT_OBJECT_0)
    PostMessageW(static_cast<HWND>(window), deliver_message, 0, 0);
  return 0;
}

HRESULT Manager::Advise(IUnknown* sink, DWORD* cookie) {
  static DWORD next_cookie = 1;
  static HWND window = nullptr;
  INetworkListManagerEvents* events = nullptr;
  if (!sink || FAILED(sink->QueryInterface(IID_INetworkListManagerEvents, reinterpret_cast<void**>(&events))))
    return CONNECT_E_CANNOTCONNECT;
  if (!window) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = deliver;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"mirvo-test-network-list";
    RegisterClassW(&window_class);
    window = CreateWindowW(L"mirvo-test-network-list", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           window_class.hInstance, nullptr);
    // The event exists before Advise returns: a test that finds it knows the subscription is there.
    CreateEventW(nullptr, FALSE, FALSE, changed_event_name);
    CloseHandle(CreateThread(nullptr, 0, wait_for_changes, window, 0, nullptr));
  }
  *cookie = next_cookie++;
  sinks()[*cookie] = events;
  return S_OK;
}

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* manager = new Manager();
    const HRESULT result = manager->QueryInterface(iid, out);
    manager->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  static Factory factory;
  if (clsid != CLSID_NetworkListManager) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
