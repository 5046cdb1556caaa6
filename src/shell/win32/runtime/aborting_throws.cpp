// mirvo.exe is built without exceptions and nothing in it catches one, so
// every throw of the C++ library would end in std::terminate. The library's
// own throw helpers and operator new would still build exception objects,
// and bring in the exception classes and the string code they use. These
// definitions take the helpers' place (they must be linked as an object
// file, before the runtime's archive is searched) and end the process at
// once, as the uncaught throw would.
#include <cstdlib>
#include <new>

namespace std {

// Every helper of the library's functexcept.o, so that nothing draws that
// object (and its exception classes) in beside these definitions.
[[noreturn]] void __throw_bad_exception() { std::abort(); }
[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_bad_cast() { std::abort(); }
[[noreturn]] void __throw_bad_typeid() { std::abort(); }
[[noreturn]] void __throw_logic_error(const char*) { std::abort(); }
[[noreturn]] void __throw_domain_error(const char*) { std::abort(); }
[[noreturn]] void __throw_invalid_argument(const char*) { std::abort(); }
[[noreturn]] void __throw_length_error(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range(const char*) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
[[noreturn]] void __throw_runtime_error(const char*) { std::abort(); }
[[noreturn]] void __throw_range_error(const char*) { std::abort(); }
[[noreturn]] void __throw_overflow_error(const char*) { std::abort(); }
[[noreturn]] void __throw_underflow_error(const char*) { std::abort(); }
// std::function's, from another object of the library.
[[noreturn]] void __throw_bad_function_call() { std::abort(); }

}  // namespace std

void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  if (void* memory = std::malloc(size)) return memory;
  std::abort();
}
