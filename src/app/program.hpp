// The running program's state: what its handlers share between events. Start-up
// creates one and every handler it installs holds it, so nothing of it lives
// in a static and each test starts from a fresh program.
#pragma once

#include <optional>
#include <string_view>

#include "app/download_rule.hpp"
#include "app/navigation.hpp"
#include "app/page_recovery.hpp"
#include "app/permissions.hpp"
#include "app/unread_badge.hpp"
#include "app/window_memory.hpp"

namespace mirvo {

struct Program {
  // The grants go to `service_address`'s https origin only.
  explicit Program(std::string_view service_address);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const CommandGrantTable grants;
  // Fed by the page's badge requests and the window's title changes.
  UnreadIndicator unread;
  MainWindowRecovery recovery;
  PlacementSaver placement;
  // The main window's rule with its memory of the user's gestures, once the
  // window is made.
  std::optional<NavigationRule> navigation;
  // The main window's downloads with what it has learnt of their starters,
  // once the window is made.
  std::optional<DownloadRule> downloads;
  // The program has hidden the main window (a close, a --minimized start) and
  // not shown it since.
  bool main_window_hidden = false;
};

}  // namespace mirvo
