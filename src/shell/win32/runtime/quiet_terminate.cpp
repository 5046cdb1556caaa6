// The C++ runtime's default terminate handler prints the demangled type of
// an uncaught exception to standard error, which this GUI program does not
// have; its demangler alone is some 45 KB of mirvo.exe. This definition
// takes its place (it must be linked as an object file, before the runtime's
// archive is searched): terminate ends the process as abort does.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
