#!/usr/bin/env bash
# Installs every Debian package that building and testing Mirvo needs, with the
# names of this machine's Debian release (read from /etc/os-release).
# Safe to run again: apt-get skips what is already there.
#
#   scripts/setup.sh          everything: both platforms, packaging, fuzzing
#   scripts/setup.sh linux    the Linux program, its tests and its .deb only
set -euo pipefail

scope=${1:-all}
case "$scope" in
  all | linux) ;;
  *)
    echo "usage: $0 [linux]" >&2
    exit 2
    ;;
esac

[ -r /etc/os-release ] || {
  echo "setup: cannot read /etc/os-release to tell which Debian release this is" >&2
  exit 1
}
# shellcheck source=/dev/null
. /etc/os-release

# What differs between the releases: the clang that builds the fuzz targets
# (clang 14 cannot compile libstdc++'s std::expected; Debian 13 has no clang 16).
case "${ID:-}:${VERSION_ID:-}" in
  debian:12) clang_version=16 ;;
  debian:13) clang_version=19 ;;
  *)
    echo "setup: ${PRETTY_NAME:-this system} is not a release Mirvo is built on;" \
      "scripts/setup.sh knows Debian 12 and Debian 13" >&2
    exit 1
    ;;
esac

packages=(
  cmake ninja-build g++ pkg-config python3 googletest libgtest-dev libgmock-dev
  nlohmann-json3-dev libbrotli-dev libicu-dev
  xvfb xauth imagemagick xdotool x11-utils
  # A headless Wayland compositor for the tests of the program on Wayland.
  weston
  libgtk-3-dev libwebkit2gtk-4.1-dev dbus-daemon dbus-x11 openssl
  python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 fonts-dejavu-core
  # The find bar as a screen reader sees it: the accessibility bus and its
  # client library.
  at-spi2-core gir1.2-atspi-2.0
  # The engine's MediaRecorder: the tests record a voice message.
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  # The English spelling dictionary, which the spell-checking test expects.
  hunspell-en-us
  # The .deb: CPack, dpkg-shlibdeps, lintian, the desktop entry and AppStream checks.
  dpkg-dev file lintian desktop-file-utils appstream
)
if [ "$scope" = all ]; then
  packages+=(
    # The Windows program, its tests under Wine and its installer (NSIS).
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    wine wine64 python3-pefile nsis
    # The fuzz build: clang with libFuzzer and the sanitizer runtimes.
    "clang-$clang_version" "libclang-rt-$clang_version-dev"
    # The C++ style check (.clang-format).
    clang-format
    # The Debian 13 leg of the test command builds its system with debootstrap.
    debootstrap
  )
fi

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
