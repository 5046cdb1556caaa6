// The controller's AcceleratorKeyPressed: a key with Ctrl or Alt, or a
// function key, pressed while the web view has the focus, offered to the host
// before the page and the runtime's own browser keys.
#pragma once

#include "base.hpp"

namespace mirvo::webview2 {

enum COREWEBVIEW2_KEY_EVENT_KIND : std::int32_t {
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,
};

struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  static constexpr GUID iid = make_iid("9f760f8a-fb79-42be-9990-7b56900fa9c7");
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtual_key) = 0;                    // 4
  MIRVO_COM_UNUSED_SLOT(get_KeyEventLParam)                                                   // 5
  MIRVO_COM_UNUSED_SLOT(get_PhysicalKeyStatus)                                                // 6
  MIRVO_COM_UNUSED_SLOT(get_Handled)                                                          // 7
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                            // 8
};

struct ICoreWebView2Controller;

struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  static constexpr GUID iid = make_iid("b29c7e28-fa79-41a8-8e44-65811c76dcb2");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

}  // namespace mirvo::webview2
