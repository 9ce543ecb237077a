#!/usr/bin/env bash
# Cross-builds the Windows-only code that needs no Qt with mingw-w64 and runs its GoogleTest
# tests under Wine, headless.
#
#   scripts/wine-tests.sh [build folder]        (default: build/wine)
#
# Everything it makes stays inside the build folder: googletest built for mingw (once), the
# build of tests/windows (with the service program ZelvanoService.exe of hizmet/windows), and a
# throw-away Wine prefix (once), into whose service manager the service tests install
# ZelvanoService and remove it again. A second run only rebuilds what changed and runs the
# tests. Exits non-zero when a step or a test fails.
set -euo pipefail

KOK=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mkdir -p "${1:-$KOK/build/wine}"
YAPI=$(cd "${1:-$KOK/build/wine}" && pwd)

TOOLCHAIN=$KOK/cmake/mingw-w64.cmake
GTEST_KAYNAK=/usr/src/googletest
GTEST_YAPI=$YAPI/googletest-mingw/yapi
GTEST_KURULUM=$YAPI/googletest-mingw/kurulum
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64  # not the wrapper: it forces -p0, which ends the server early
WINE_GUNLUGU=$YAPI/wine-hazirlik.log

export WINEPREFIX=$YAPI/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no Mono/Gecko prompts, no desktop menu entries
unset DISPLAY WAYLAND_DISPLAY               # headless: the prefix uses Wine's null display driver

adim() { printf '\n==> wine-tests: %s\n' "$*"; }
sure() { printf '    (%ss)\n' "$(($(date +%s) - $1))"; }

for arac in x86_64-w64-mingw32-g++-posix "$WINE" "$WINESERVER" cmake ninja; do
  if ! command -v "$arac" >/dev/null 2>&1; then
    echo "wine-tests: '$arac' is missing; run scripts/setup-deps.sh" >&2
    exit 2
  fi
done
[ -f "$GTEST_KAYNAK/CMakeLists.txt" ] || { echo "wine-tests: $GTEST_KAYNAK is missing (googletest package)" >&2; exit 2; }

BASLA=$(date +%s)
echo "wine-tests: build folder $YAPI"

# --- Wine, in the background while compiling: prefix (once), persistent server, warm-up ------
wine_hazirla() {
  # A server left over from an interrupted run of this same folder would refuse a new one.
  "$WINESERVER" -k 2>/dev/null || true
  timeout 30 "$WINESERVER" -w 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/.zelvano-hazir" ]; then
    rm -rf "$WINEPREFIX"
    timeout 300 "$WINE" wineboot --init </dev/null
    timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null
    timeout 60 "$WINESERVER" -w  # registry written, boot processes gone
    touch "$WINEPREFIX/.zelvano-hazir"
  fi
  # A server that stays up, and a first process whose background helpers (services, desktop)
  # inherit this log file rather than a test's output pipe; otherwise CTest waits for them
  # and every test takes seconds.
  echo "starting wineserver -p"
  "$WINESERVER" -p
  echo "warm-up"
  timeout 120 "$WINE" cmd /c exit </dev/null
}

WINE_PID=""
temizle() {
  local durum=$?
  if [ -n "$WINE_PID" ] && kill -0 "$WINE_PID" 2>/dev/null; then kill "$WINE_PID" 2>/dev/null || true; fi
  if [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k 2>/dev/null || true
    timeout 30 "$WINESERVER" -w 2>/dev/null || true
  fi
  exit "$durum"
}
trap temizle EXIT

if [ -f "$WINEPREFIX/.zelvano-hazir" ]; then
  adim "starting Wine (prefix $WINEPREFIX) in the background"
else
  adim "creating the Wine prefix $WINEPREFIX in the background (once, ~10 s)"
fi
wine_hazirla >"$WINE_GUNLUGU" 2>&1 &
WINE_PID=$!

# --- googletest for mingw-w64 (once) ---------------------------------------------------------
if [ ! -f "$GTEST_KURULUM/lib/cmake/GTest/GTestConfig.cmake" ]; then
  adim "building googletest for mingw-w64 from $GTEST_KAYNAK (once)"
  t=$(date +%s)
  rm -rf "$GTEST_YAPI"
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$GTEST_KAYNAK" -B "$GTEST_YAPI" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$GTEST_KURULUM" -DBUILD_GMOCK=OFF "${launcher[@]}" >/dev/null
  cmake --build "$GTEST_YAPI" -j 1
  cmake --install "$GTEST_YAPI" >/dev/null
  sure "$t"
else
  adim "googletest for mingw-w64: already built"
fi

# --- configure and build tests/windows -------------------------------------------------------
if [ ! -f "$YAPI/CMakeCache.txt" ]; then
  adim "configuring tests/windows with $TOOLCHAIN"
  cmake -S "$KOK/tests/windows" -B "$YAPI" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DGTest_DIR="$GTEST_KURULUM/lib/cmake/GTest" >/dev/null
fi
adim "building tests/windows (mingw-w64, -j1)"
t=$(date +%s)
cmake --build "$YAPI" -j 1
sure "$t"

# --- run under Wine ------------------------------------------------------------------------
adim "waiting for Wine to be ready"
t=$(date +%s)
if ! wait "$WINE_PID"; then
  WINE_PID=""
  echo "wine-tests: preparing Wine failed; its log ($WINE_GUNLUGU):" >&2
  cat "$WINE_GUNLUGU" >&2
  exit 1
fi
WINE_PID=""
sure "$t"

adim "running the tests under Wine (ctest)"
t=$(date +%s)
durum=0
ctest --test-dir "$YAPI" --output-on-failure --timeout 120 -j 1 || durum=$?
if [ "$durum" -ne 0 ]; then
  # Seen once: a test process that Wine failed to start, ending in 0.01 s
  # without any output. Such a failure is retried once; a real failure fails again.
  echo "wine-tests: retrying the failed tests once"
  durum=0
  ctest --test-dir "$YAPI" --output-on-failure --timeout 120 -j 1 --rerun-failed || durum=$?
fi
sure "$t"

adim "stopping wineserver"
"$WINESERVER" -k 2>/dev/null || true
timeout 30 "$WINESERVER" -w 2>/dev/null || true

if [ "$durum" -eq 0 ]; then
  echo "wine-tests: all tests passed ($(($(date +%s) - BASLA))s in all)"
else
  echo "wine-tests: FAILED (ctest exit $durum)" >&2
fi
exit "$durum"
