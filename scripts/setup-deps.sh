#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

PKGS=(
  # toolchain
  cmake ninja-build g++ ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev
  libqt6sql6-sqlite qt6-translations-l10n qt6-image-formats-plugins
  qcoro-qt6-dev qtkeychain-qt6-dev
  # libraries
  libsodium-dev nlohmann-json3-dev libzip-dev
  libx11-dev libxtst-dev libxrandr-dev libxext-dev libxkbcommon-dev
  # GStreamer / WebRTC
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-nice gstreamer1.0-x libnice-dev
  # X server for tests and screenshots
  xvfb xauth x11-utils x11-apps imagemagick openbox
  # VNC pair the session benchmark compares against
  x11vnc tigervnc-viewer
  # fonts (a sans-serif close to the theme font; Noto for Arabic and Cyrillic)
  fonts-noto-core fonts-dejavu-core
  # tests
  googletest libgtest-dev libgmock-dev
  # fuzzing: Clang with libFuzzer's runtime (libclang_rt.fuzzer) and the symbolizer of sanitizer reports
  clang-14 libclang-rt-14-dev llvm-14
  # headless browser for the browser sign-in test; iproute2 for its private network namespace
  chromium iproute2
  # Windows-only code: cross compiler and Wine to run its tests
  g++-mingw-w64-x86-64-posix wine64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup-deps: all packages present"
fi
