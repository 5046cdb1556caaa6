// Owners for COM references, and a base for the COM objects this program
// makes itself (handlers, environment options).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace mirvo::webview2 {

// The identifier of `Interface`: the `iid` of this program's own
// declarations. An interface of the system's headers gets its identifier by a
// specialisation where it is used.
template <class Interface>
inline constexpr const GUID& com_iid = Interface::iid;

// Holds one reference; releases it when it goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already owns.
  static ComPtr adopt(T* raw) {
    ComPtr p;
    p.raw_ = raw;
    return p;
  }
  // Adds a reference of its own.
  static ComPtr share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (auto* raw = std::exchange(raw_, nullptr)) raw->Release();
  }
  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For an [out] parameter: drops the current reference first.
  T** put() {
    reset();
    return &raw_;
  }

  // QueryInterface for the newer version U; empty when the object lacks it.
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> result;
    if (raw_) raw_->QueryInterface(com_iid<U>, reinterpret_cast<void**>(result.put()));
    return result;
  }

 private:
  T* raw_ = nullptr;
};

// IUnknown's own identifier. Comparing against the import library's
// IID_IUnknown would link its whole table of interface identifiers.
inline constexpr GUID iid_unknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IUnknown for an object implementing `Interface`, which QueryInterface also
// answers for each of `Also` (the bases of a versioned chain).
template <class Interface, class... Also>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == iid_unknown || iid == com_iid<Interface> || ((iid == com_iid<Also>) || ...)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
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

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// Makes a new object with one reference, owned by the returned pointer.
template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

namespace detail {

template <class Method>
struct InvokeSignature;

template <class C, class... Args>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE C::*)(Args...)> {
  using Function = std::function<HRESULT(Args...)>;

  template <class Interface>
  class Object final : public ComObject<Interface> {
   public:
    explicit Object(Function f) : f_(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return f_(args...); }

   private:
    Function f_;
  };
};

template <class Interface>
using InvokeOf = InvokeSignature<decltype(&Interface::Invoke)>;

}  // namespace detail

// A handler object whose Invoke calls `f`.
template <class Interface>
ComPtr<Interface> make_handler(typename detail::InvokeOf<Interface>::Function f) {
  using Object = typename detail::InvokeOf<Interface>::template Object<Interface>;
  return ComPtr<Interface>::adopt(new Object(std::move(f)));
}

}  // namespace mirvo::webview2
