// The Linux entry point: the command line as UTF-8 texts, handed to the program.
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "shell/gtk/gtk_platform.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  mirvo::gtk::GtkPlatform platform;
  int code = mirvo::run_program(platform, args);
  platform.exit_process(code);
}
