# The Brotli decoder is checked against the system's libbrotli: its encoder
# makes the test streams and its decoder is the reference for corrupt ones.
find_package(PkgConfig REQUIRED)
pkg_check_modules(reference_brotli REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec libbrotlicommon)
target_link_libraries(mirvo_unit_tests PRIVATE PkgConfig::reference_brotli)

# The asset test compares the embedded page with the file it was made from.
target_compile_definitions(mirvo_unit_tests PRIVATE MIRVO_DIST_DIR="${PROJECT_SOURCE_DIR}/dist")
