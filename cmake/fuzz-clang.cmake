# Toolchain of the fuzz preset: the newest clang of Debian's LLVM packages
# that has its libFuzzer runtime (clang-N with libclang-rt-N-dev), so that one
# preset serves each Debian release with the clang it ships. clang 16 is the
# oldest that compiles libstdc++'s std::expected.
set(mirvo_oldest_clang 16)
file(GLOB mirvo_fuzzer_runtimes /usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer*.a)
set(mirvo_clang_version 0)
foreach(runtime IN LISTS mirvo_fuzzer_runtimes)
  if(runtime MATCHES "^/usr/lib/llvm-([0-9]+)/"
     AND CMAKE_MATCH_1 GREATER_EQUAL mirvo_oldest_clang
     AND CMAKE_MATCH_1 GREATER mirvo_clang_version
     AND EXISTS /usr/lib/llvm-${CMAKE_MATCH_1}/bin/clang++)
    set(mirvo_clang_version ${CMAKE_MATCH_1})
  endif()
endforeach()
if(mirvo_clang_version EQUAL 0)
  message(FATAL_ERROR "The fuzz build needs clang ${mirvo_oldest_clang} or newer with libFuzzer"
                      " (Debian packages clang-N and libclang-rt-N-dev): run scripts/setup.sh")
endif()
set(CMAKE_C_COMPILER /usr/lib/llvm-${mirvo_clang_version}/bin/clang)
set(CMAKE_CXX_COMPILER /usr/lib/llvm-${mirvo_clang_version}/bin/clang++)
