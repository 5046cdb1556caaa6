#!/usr/bin/env bash
# Installs every Debian package that building and testing Mirvo needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3 googletest libgtest-dev libgmock-dev
  nlohmann-json3-dev libbrotli-dev libicu-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 xvfb xauth imagemagick xdotool x11-utils
  # A headless Wayland compositor for the tests of the program on Wayland.
  weston
  libgtk-3-dev libwebkit2gtk-4.1-dev dbus-daemon dbus-x11 openssl
  python3-pefile python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 fonts-dejavu-core
  # The find bar as a screen reader sees it: the accessibility bus and its
  # client library.
  at-spi2-core gir1.2-atspi-2.0
  # The engine's MediaRecorder: the tests record a voice message.
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  # The English spelling dictionary, which the spell-checking test expects.
  hunspell-en-us
  # Packaging: the .deb (CPack, dpkg-shlibdeps, lintian, the desktop entry and
  # AppStream checks) and the Windows installer (NSIS).
  dpkg-dev file lintian desktop-file-utils appstream nsis
  # The fuzz build: clang with libFuzzer and the sanitizer runtimes.
  clang-16 libclang-rt-16-dev
  # The C++ style check (.clang-format).
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
