// mirvo.exe is built without exceptions and nothing in it catches one, so
// every throw of the C++ library would end in std::terminate. The library's
// own throw helpers and operator new still build exception objects, and with
// them come the exception classes, their strings and the unwinder, some 60 KB
// of the executable. These definitions take the helpers' place (they must be
// linked as an object file, before the runtime's archive is searched) and
// end the process at once, as the uncaught throw would.
#include <cstdlib>
#include <new>

namespace std {

[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_bad_function_call() { std::abort(); }
[[noreturn]] void __throw_length_error(const char*) { std::abort(); }
[[noreturn]] void __throw_logic_error(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
[[noreturn]] void __throw_runtime_error(const char*) { std::abort(); }

}  // namespace std

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  if (void* memory = std::malloc(size)) return memory;
  std::abort();
}
