#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./scripts/test.sh            full run
#   ZELVANO_WINE_TESTS=0 ./scripts/test.sh   skip the Windows code under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
KOK=$(pwd)
BUILD=${ZELVANO_BUILD:-$KOK/build}

./scripts/setup-deps.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
JOBS=${ZELVANO_JOBS:-$(nproc)}

# CI builds with warnings as errors.
UYARI_HATA=OFF
if [ -n "${CI:-}" ]; then UYARI_HATA=ON; fi
cmake -S "$KOK" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANO_UYARI_HATA=$UYARI_HATA
cmake --build "$BUILD" -j "$JOBS"

# Screens render off-screen unless a test starts its own X server.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600

if [ "${ZELVANO_WINE_TESTS:-1}" != "0" ] && [ -x ./scripts/wine-tests.sh ]; then
  ./scripts/wine-tests.sh "$BUILD/wine"
fi
echo "test.sh: all tests passed"
