// The controller (versions 1 to 4): the web view's place in the window.
#pragma once

#include "accelerator_key.hpp"
#include "base.hpp"

namespace mirvo::webview2 {

// Slots 0 to 2 belong to IUnknown, so numbering starts at 3; moving or dropping any line here
// shifts every later slot and calls the wrong runtime method.
struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID iid = make_iid("4d00c0d1-9434-4eb6-8078-8697a560334f");
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;   // 4
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;       // 6
  // The five zoom members are parameterless placeholders that only hold places, keeping MoveFocus
  // at slot 12.
  MIRVO_COM_UNUSED_SLOT(get_ZoomFactor)            // 7
  MIRVO_COM_UNUSED_SLOT(put_ZoomFactor)            // 8
  MIRVO_COM_UNUSED_SLOT(add_ZoomFactorChanged)     // 9
  MIRVO_COM_UNUSED_SLOT(remove_ZoomFactorChanged)  // 10
  MIRVO_COM_UNUSED_SLOT(SetBoundsAndZoomFactor)    // 11
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;  // 12
  // Six focus-event placeholders keep the accelerator key event at slots 19 and 20.
  MIRVO_COM_UNUSED_SLOT(add_MoveFocusRequested)        // 13
  MIRVO_COM_UNUSED_SLOT(remove_MoveFocusRequested)     // 14
  MIRVO_COM_UNUSED_SLOT(add_GotFocus)                  // 15
  MIRVO_COM_UNUSED_SLOT(remove_GotFocus)               // 16
  MIRVO_COM_UNUSED_SLOT(add_LostFocus)                 // 17
  MIRVO_COM_UNUSED_SLOT(remove_LostFocus)              // 18
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                              EventToken* token) = 0;    // 19
  // Takes back, by value, the token that add_AcceleratorKeyPressed filled in.
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;  // 20
  MIRVO_COM_UNUSED_SLOT(get_ParentWindow)              // 21
  MIRVO_COM_UNUSED_SLOT(put_ParentWindow)              // 22
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;  // 23
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                              // 24
  // The web view is handed back through an out-pointer holding a reference that the caller must
  // release.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;  // 25
};

// Each later version derives from the one before and only appends slots; the runtime offers a
// version when QueryInterface with its iid succeeds.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  static constexpr GUID iid = make_iid("c979903e-d4ca-4228-92eb-47ee3fa96eab");
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0;  // 26
  // Takes the alpha-first struct by value; opaque black, for instance, is A=255, R=0, G=0, B=0.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0;   // 27
};

// Nothing here is called: the eight placeholders exist only to put Controller4's two members at
// slots 36 and 37.
struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  static constexpr GUID iid = make_iid("f9614724-5d2b-41dc-aef7-73d62b51543b");
  MIRVO_COM_UNUSED_SLOT(get_RasterizationScale)                // 28
  MIRVO_COM_UNUSED_SLOT(put_RasterizationScale)                // 29
  MIRVO_COM_UNUSED_SLOT(get_ShouldDetectMonitorScaleChanges)   // 30
  MIRVO_COM_UNUSED_SLOT(put_ShouldDetectMonitorScaleChanges)   // 31
  MIRVO_COM_UNUSED_SLOT(add_RasterizationScaleChanged)         // 32
  MIRVO_COM_UNUSED_SLOT(remove_RasterizationScaleChanged)      // 33
  MIRVO_COM_UNUSED_SLOT(get_BoundsMode)                        // 34
  MIRVO_COM_UNUSED_SLOT(put_BoundsMode)                        // 35
};

struct ICoreWebView2Controller4 : ICoreWebView2Controller3 {
  static constexpr GUID iid = make_iid("97d418d5-a426-4e49-a151-e1a10f327d9e");
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) = 0;  // 36
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) = 0;   // 37
};

}  // namespace mirvo::webview2
