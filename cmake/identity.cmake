# Who the application is, defined once. The version comes from project(); the
# rest is set here. Everything that names or versions the program reads these:
# the generated header (C++ code and the Windows resource script), the .deb,
# the AppStream file and the Windows installer.
set(MIRVO_IDENTIFIER "ru.tovrel.mirvo")
set(MIRVO_PRODUCT_NAME "Mirvo")
set(MIRVO_PUBLISHER "Tovrel")
set(MIRVO_PACKAGE_NAME "mirvo")
set(MIRVO_HOMEPAGE "https://mirvo.tovrel.ru/")

# The release that the version above names; the AppStream file, the manual
# page and the package's change log carry it.
set(MIRVO_RELEASE_DATE "2026-12-13")
set(MIRVO_MAINTAINER "Tovrel <mirvo@tovrel.ru>")

set(MIRVO_IDENTITY_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated/identity)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_identity.h.in
               ${MIRVO_IDENTITY_INCLUDE_DIR}/build_identity.h @ONLY)
