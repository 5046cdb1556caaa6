#include "shell/win32/webview2/accelerator_keys.hpp"

#include <string>

namespace mirvo::webview2 {

std::optional<shell::Keystroke> keystroke_of(UINT virtual_key, bool control, bool shift, bool alt) {
  std::string key;
  if (virtual_key >= 'A' && virtual_key <= 'Z')
    key = std::string(1, static_cast<char>(virtual_key - 'A' + 'a'));
  else if (virtual_key >= VK_F1 && virtual_key <= VK_F24)
    key = "F" + std::to_string(virtual_key - VK_F1 + 1);
  else
    return std::nullopt;
  return shell::Keystroke{.key = std::move(key), .control = control, .shift = shift, .alt = alt};
}

void answer_accelerator_key(const shell::KeyHandler& keys, ICoreWebView2AcceleratorKeyPressedEventArgs& args) {
  if (!keys) return;
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT virtual_key = 0;
  if (FAILED(args.get_KeyEventKind(&kind)) || FAILED(args.get_VirtualKey(&virtual_key))) return;
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) return;
  // The event comes on the UI thread while the key is handled, so the thread's
  // keyboard state holds the modifiers of this press.
  const auto held = [](int key) { return GetKeyState(key) < 0; };
  const auto key = keystroke_of(virtual_key, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU));
  if (key && keys(*key)) args.put_Handled(TRUE);
}

}  // namespace mirvo::webview2
