#!/bin/sh
# Installs the Debian 12 packages the build and the tests need; only what is missing.
set -e
PKGS="cmake ninja-build g++ make pkg-config qt6-base-dev libsdl2-mixer-dev libx11-dev libxext-dev \
libxss-dev libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool x11-utils trayer \
dbus-daemon dbus-x11 dunst x11-apps xdg-utils python3 python3-dbus python3-gi clang libclang-rt-14-dev libsm-dev \
qt6-wayland sway waybar libwayland-dev wayland-protocols plasma-wayland-protocols"
# The Windows build and its tests under Wine.
PKGS="$PKGS g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine"
# Wine decodes MP3 and WAV for MCI with GStreamer's plugins; makensis makes the installer.
PKGS="$PKGS gstreamer1.0-plugins-base gstreamer1.0-plugins-good nsis"
# Tray hosts and screen grabs of the end-to-end tests.
PKGS="$PKGS imagemagick xfce4-panel grim"
# The package round: icons drawn from the SVG, the Windows help file, the .deb and its checks.
PKGS="$PKGS librsvg2-bin fp-utils dpkg-dev lintian appstream desktop-file-utils man-db binutils"
# Pixel checks of the Windows program's tray face.
PKGS="$PKGS python3-pil"
# A German locale for the test of numbers written in a decimal-comma locale.
PKGS="$PKGS locales"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y --no-install-recommends $missing
