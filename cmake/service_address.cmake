# mirvo_add_service_address(<target> <url>): compiles the service address into
# an executable. Nothing reads it at run time.
function(mirvo_add_service_address target url)
  set(MIRVO_SERVICE_ADDRESS "${url}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_service_address.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/service_address.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  mirvo_generated_sources(${out})
endfunction()
