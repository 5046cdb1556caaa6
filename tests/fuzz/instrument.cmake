# Compiler flags of the fuzz build, applied to every library it compiles so
# that libFuzzer sees their branches and the sanitizers check their memory.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang (libFuzzer); use the 'fuzz' preset.")
endif()

set(mirvo_sanitizers "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
string(APPEND CMAKE_C_FLAGS " -fsanitize=fuzzer-no-link ${mirvo_sanitizers}")
string(APPEND CMAKE_CXX_FLAGS " -fsanitize=fuzzer-no-link ${mirvo_sanitizers}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${mirvo_sanitizers}")

# libstdc++ 12 offers std::expected only when the compiler announces C++20
# concepts in full. clang 16 implements what <expected> relies on
# (conditionally trivial special members) but still reports the older value.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined> $<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>)
