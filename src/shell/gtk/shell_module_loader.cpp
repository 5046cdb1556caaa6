#include "shell/gtk/shell_module_loader.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/gtk/process.hpp"

namespace mirvo::gtk {

shell::Result<CreateShellPlatform*> load_shell_module() {
  auto executable = executable_path();
  if (!executable) return std::unexpected(executable.error());
  const std::string folder = executable->substr(0, executable->rfind('/') + 1);
  const std::string candidates[] = {
      folder + MIRVO_SHELL_MODULE_FILE_NAME,
      folder + MIRVO_SHELL_MODULE_FOLDER_INSTALLED "/" MIRVO_SHELL_MODULE_FILE_NAME,
  };
  for (const std::string& path : candidates) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return std::unexpected(shell::Error{path + ": " + std::strerror(errno)});
    }
    // Lazy binding, as the program had when it was linked to the toolkit
    // directly: the first copy's start pays for no function it does not call.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) return std::unexpected(shell::Error{::dlerror()});
    void* entry = ::dlsym(module, shell_module_entry);
    if (!entry) return std::unexpected(shell::Error{path + " has no " + shell_module_entry});
    // The module stays loaded for the life of the process.
    return reinterpret_cast<CreateShellPlatform*>(entry);
  }
  return std::unexpected(shell::Error{std::string(MIRVO_SHELL_MODULE_FILE_NAME) + " is missing (looked in " +
                                      candidates[0] + " and " + candidates[1] + ")"});
}

}  // namespace mirvo::gtk
