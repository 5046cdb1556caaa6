# Embeds every file below `dir` into `target` as a Brotli-compressed asset
# table (see tools/embed_assets.py). The table is regenerated whenever a file
# changes, and the glob is re-checked at build time so added files are seen.
function(mirvo_embed_assets target dir)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}_assets.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${MIRVO_PYTHON} ${PROJECT_SOURCE_DIR}/tools/embed_assets.py ${output} ${dir} ${asset_files}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/embed_assets.py ${PROJECT_SOURCE_DIR}/tools/brotli_library.py ${asset_files}
    COMMENT "Compressing and embedding the files of ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  mirvo_generated_sources(${output})
endfunction()
