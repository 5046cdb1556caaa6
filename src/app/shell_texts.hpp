// The words the backends show of their own: notification actions, the save
// dialog, the context menu's saving entries, the news of a download, the
// buttons of a page's dialogs.
#pragma once

#include "shell/shell.hpp"

namespace mirvo {

shell::ShellTexts shell_texts();

}  // namespace mirvo
