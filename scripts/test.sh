#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   ./scripts/test.sh            full run
#   ZELVANO_WINE_TESTS=0 ./scripts/test.sh   skip the Windows code under Wine
#   ZELVANO_SANITIZER_TESTS=0    skip the AddressSanitizer + UBSan build of the unit and integration tests
#   ZELVANO_FUZZ_SECONDS=60      fuzzing time per harness (0: build the harnesses and replay their inputs only)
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
# AddressSanitizer + UndefinedBehaviorSanitizer: a second build (build-asan/) of
# the unit and integration tests: not the end-to-end sessions (label e2e), the
# screens (Qt Widgets) or the WebRTC/GStreamer media tests, which would double
# the time and mostly exercise uninstrumented libraries. Every process writes
# its findings into build-asan/sanitizer/ (the reference server and the helper
# programs the tests start included); any file there fails the run.
if [ "${ZELVANO_SANITIZER_TESTS:-1}" != "0" ]; then
  ASAN_BUILD=${ZELVANO_ASAN_BUILD:-$KOK/build-asan}
  RAPOR="$ASAN_BUILD/sanitizer"
  rm -rf "$RAPOR"
  mkdir -p "$RAPOR"
  # Allocation stacks through Qt and GLib, which have no frame pointers, so the
  # suppressions see the frames below them; twelve keep the slow unwinder affordable.
  export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12:log_path=$RAPOR/asan"
  export LSAN_OPTIONS="suppressions=$KOK/scripts/lsan-bastirmalari.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$RAPOR/ubsan"
  SEMBOLLER=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
  if [ -n "$SEMBOLLER" ]; then export ASAN_SYMBOLIZER_PATH=$SEMBOLLER; fi
  ASAN_HEDEFLER=(protokol_testleri zelvano_sunucu_test cekirdek_testleri signalr_testleri sinyal_testleri
    platform_testleri dosya_testleri hizmet_testleri)
  # Warnings are the normal build's business: with the sanitizers GCC reports
  # "may be used uninitialized" where nothing is.
  cmake -S "$KOK" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DZELVANO_SANITIZER=ON -DZELVANO_UYARI_HATA=OFF
  cmake --build "$ASAN_BUILD" -j "$JOBS" --target "${ASAN_HEDEFLER[@]}"
  # Left out: tests of targets not built here, and those that measure the
  # process itself, which the sanitizer changes: resident memory (its shadow
  # and quarantine) and connection floods at a lowered descriptor limit (its
  # runtime needs descriptors of its own). A test that only misses its time
  # under the slowdown gets a second try; a finding is in $RAPOR either way.
  ATLANAN='_NOT_BUILT|^hesap\.tarayici|^BuyukAktarim\.|^sunucu\.GidenTampon\.|^sunucu\.HariciGirisSel\.|^sunucu\.BaglantiSaldirisi\.'
  asan_sonuc=0
  ctest --test-dir "$ASAN_BUILD" --output-on-failure -j "$JOBS" --timeout 600 -LE e2e -E "$ATLANAN" \
    --repeat until-pass:2 || asan_sonuc=$?
  if [ -n "$(ls -A "$RAPOR")" ]; then
    echo "test.sh: sanitizer findings:" >&2
    for f in "$RAPOR"/*; do echo "== $f" >&2; cat "$f" >&2; done
    asan_sonuc=1
  fi
  if [ "$asan_sonuc" -ne 0 ]; then
    echo "test.sh: the sanitizer build failed" >&2
    exit 1
  fi
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

# libFuzzer harnesses of every parser of outside input (scripts/fuzz.sh).
./scripts/fuzz.sh "${ZELVANO_FUZZ_SECONDS:-60}"

echo "test.sh: all tests passed"
