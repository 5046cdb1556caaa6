// A handler registered with a runtime object owns its registration: the
// matching remove_* runs exactly once, on reset() or when the owner goes.
#pragma once

#include <expected>
#include <utility>

#include "shell/win32/webview2/com/base.hpp"
#include "shell/win32/webview2/com_ptr.hpp"

namespace mirvo::webview2 {

template <class Source>
class EventRegistration {
 public:
  using Remove = HRESULT (STDMETHODCALLTYPE Source::*)(EventToken);

  EventRegistration() = default;
  EventRegistration(ComPtr<Source> source, Remove remove, EventToken token)
      : source_(std::move(source)), remove_(remove), token_(token) {}
  EventRegistration(EventRegistration&& other) noexcept
      : source_(std::move(other.source_)), remove_(other.remove_), token_(other.token_) {}
  EventRegistration& operator=(EventRegistration&& other) noexcept {
    if (this != &other) {
      reset();
      source_ = std::move(other.source_);
      remove_ = other.remove_;
      token_ = other.token_;
    }
    return *this;
  }
  EventRegistration(const EventRegistration&) = delete;
  EventRegistration& operator=(const EventRegistration&) = delete;
  ~EventRegistration() { reset(); }

  void reset() {
    // Emptied first, so that a handler that ends up here again removes nothing.
    ComPtr<Source> source = std::move(source_);
    if (source) (source.get()->*remove_)(token_);
  }
  explicit operator bool() const { return bool(source_); }

 private:
  ComPtr<Source> source_;
  Remove remove_ = nullptr;
  EventToken token_{};
};

// Adds `handler` with `add`; the registration it returns removes it with `remove`.
template <class Source, class Handler>
[[nodiscard]] std::expected<EventRegistration<Source>, HRESULT> add_event_handler(
    const ComPtr<Source>& source, HRESULT (STDMETHODCALLTYPE Source::*add)(Handler*, EventToken*),
    typename EventRegistration<Source>::Remove remove, const ComPtr<Handler>& handler) {
  EventToken token{};
  if (HRESULT result = (source.get()->*add)(handler.get(), &token); FAILED(result)) return std::unexpected(result);
  return EventRegistration<Source>(source, remove, token);
}

}  // namespace mirvo::webview2
