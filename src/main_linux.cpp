// The Linux entry point: the command line as UTF-8 texts, handed to the program.
#include <glib.h>

#include <string>
#include <vector>

#include "app/startup.hpp"
#include "app/web_view_environment.hpp"
#include "shell/gtk/launcher_platform.hpp"
#include "shell/gtk/test_trust.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // Browsing data goes under the desktop's per-user data folder ($XDG_DATA_HOME).
  mirvo::gtk::LauncherPlatform platform(mirvo::web_view_data_folder(g_get_user_data_dir(), '/'),
                                        mirvo::gtk::trusted_test_certificate());
  int code = mirvo::run_program(platform, args);
  platform.exit_process(code);
}
