// The program's keys on Windows. WebView2 offers the host each key with Ctrl
// or Alt, and each function key, before the page and its own browser keys
// (find, reload, print) see it; the program decides which of them it uses.
#pragma once

#include <windows.h>

#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/webview2/com/accelerator_key.hpp"

namespace mirvo::webview2 {

// The key as the program names it ("q", "F3"), from a virtual-key code, which
// names a letter's key by its Latin letter on every keyboard layout; nothing
// for keys the program has no name for.
std::optional<shell::Keystroke> keystroke_of(UINT virtual_key, bool control, bool shift, bool alt);

// Answers one press: a key the program uses is marked handled, so that
// neither the page nor the runtime acts on it as well. The runtime asks
// before the page, so a page cannot keep Ctrl+Q or Ctrl+W from the program;
// the keys the program leaves (the runtime's own among them) reach the page
// first, and the runtime honours a page that keeps them.
void answer_accelerator_key(const shell::KeyHandler& keys, ICoreWebView2AcceleratorKeyPressedEventArgs& args);

}  // namespace mirvo::webview2
