#!/usr/bin/env bash
# Installs the WebView2 runtime test double into the Wine prefix of a session
# started with tests/windows/wine_env.sh, registered as the per-user Evergreen
# runtime 145.0.3800.47, so that mirvo.exe (or the probe) finds a runtime.
#
#   install.sh WINE_ENV_DIR [WINDOWS_BUILD_DIR]
#
# WINDOWS_BUILD_DIR defaults to $MIRVO_WINDOWS_BUILD_DIR, then build/windows.
set -euo pipefail

env_dir=${1:?usage: install.sh WINE_ENV_DIR [WINDOWS_BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${2:-${MIRVO_WINDOWS_BUILD_DIR:-$here/../../../build/windows}}
dll="$build_dir/tests/windows/webview2/EmbeddedBrowserWebView.dll"
[ -f "$dll" ] || { echo "install.sh: $dll is missing (build the Windows tree first)" >&2; exit 1; }
# shellcheck disable=SC1091
. "$env_dir/env.sh"

version=${MIRVO_WEBVIEW2_DOUBLE_VERSION:-145.0.3800.47}
folder_unix="$WINEPREFIX/drive_c/mirvo-webview2-double/EdgeWebView/Application/$version"
folder_win="C:\\mirvo-webview2-double\\EdgeWebView\\Application\\$version"
mkdir -p "$folder_unix/EBWebView/x64"
cp "$dll" "$folder_unix/EBWebView/x64/EmbeddedBrowserWebView.dll"

# The loader reads the runtime folder from the EdgeUpdate ClientState key of
# the stable channel, in the 32-bit registry view.
key='HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
wine reg add "$key" /v EBWebView /t REG_SZ /d "$folder_win" /f /reg:32 >/dev/null 2>&1
echo "installed the WebView2 test double $version in $folder_win"
