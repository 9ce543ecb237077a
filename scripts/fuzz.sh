#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with Clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/, replays every kept
# regression input (fuzz/regress/<name>/) and seed (fuzz/corpus/<name>/), then
# fuzzes each harness for a while and prints executions and coverage.
#
#   ./scripts/fuzz.sh [seconds]     seconds per harness, default ZELVANO_FUZZ_SECONDS or 60;
#                                   0 builds and replays only
#   ZELVANO_FUZZ_JOBS=2             harnesses fuzzed at the same time
#   ZELVANO_FUZZ_ONLY="jwt hub_kodlayici"   a subset
#   ZELVANO_FUZZ_HIZLI=1            without the sanitizers, into build-fuzz-hizli/: several times
#                                   the executions, for long runs (the kept inputs still replay)
#
# Any crash, leak, time-out or broken property fails the run; the input that
# caused it is left in build-fuzz/bulgular/<name>/ (replay: build-fuzz/<name> <file>).
# The growing corpus of earlier runs is kept in build-fuzz/korpus/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
KOK=$(pwd)
HIZLI=OFF
VARSAYILAN_OUT=$KOK/build-fuzz
if [ "${ZELVANO_FUZZ_HIZLI:-0}" = 1 ]; then
  HIZLI=ON
  VARSAYILAN_OUT=$KOK/build-fuzz-hizli
fi
OUT=${ZELVANO_FUZZ_BUILD:-$VARSAYILAN_OUT}
SURE=${1:-${ZELVANO_FUZZ_SECONDS:-60}}
JOBS=${ZELVANO_FUZZ_JOBS:-2}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

CXX_FUZZ=${ZELVANO_FUZZ_CXX:-}
if [ -z "$CXX_FUZZ" ]; then
  CXX_FUZZ=$(command -v clang++-14 || command -v clang++ || true)
fi
if [ -z "$CXX_FUZZ" ]; then
  echo "fuzz.sh: clang++ not found (scripts/setup-deps.sh installs clang-14)" >&2
  exit 1
fi

cmake -S fuzz -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
  -DZELVANO_FUZZ_HIZLI="$HIZLI" >/dev/null
cmake --build "$OUT" -j "${ZELVANO_JOBS:-$(nproc)}"

# Every harness is one fuzz/<name>.cpp defining the libFuzzer entry point.
HARNESSES=()
for f in fuzz/*.cpp; do
  grep -q LLVMFuzzerTestOneInput "$f" || continue
  ad=$(basename "$f" .cpp)
  if [ -n "${ZELVANO_FUZZ_ONLY:-}" ] && [[ " $ZELVANO_FUZZ_ONLY " != *" $ad "* ]]; then continue; fi
  HARNESSES+=("$ad")
done

SEMBOLLER=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [ -n "$SEMBOLLER" ]; then export ASAN_SYMBOLIZER_PATH=$SEMBOLLER; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests and harnesses never need a display; the parsers use Qt Core only.
export QT_QPA_PLATFORM=offscreen

mkdir -p "$OUT/gunluk"
hatalar=()

# 1. Kept inputs: each is run once, in file mode (nothing is written back).
for ad in "${HARNESSES[@]}"; do
  girdiler=()
  for d in "fuzz/regress/$ad" "fuzz/corpus/$ad"; do
    [ -d "$d" ] || continue
    while IFS= read -r -d '' g; do girdiler+=("$g"); done < <(find "$d" -type f -print0 | sort -z)
  done
  [ ${#girdiler[@]} -gt 0 ] || continue
  if "$OUT/$ad" -timeout=30 "${girdiler[@]}" >"$OUT/gunluk/$ad.tekrar.log" 2>&1; then
    echo "fuzz.sh: $ad: ${#girdiler[@]} kept inputs pass"
  else
    echo "fuzz.sh: $ad: a kept input fails (log: $OUT/gunluk/$ad.tekrar.log)" >&2
    tail -n 40 "$OUT/gunluk/$ad.tekrar.log" >&2
    hatalar+=("$ad (kept input)")
  fi
done

# 2. Fuzzing, JOBS harnesses at a time.
fuzzla() {
  local ad=$1
  local korpus="$OUT/korpus/$ad" bulgu="$OUT/bulgular/$ad/"
  mkdir -p "$korpus" "$bulgu"
  local tohum=()
  [ -d "fuzz/corpus/$ad" ] && tohum=("fuzz/corpus/$ad")
  # Every input takes milliseconds: 30 s for one is a hang, not a busy machine.
  nice -n 10 "$OUT/$ad" -max_total_time="$SURE" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$bulgu" "$korpus" "${tohum[@]}" >"$OUT/gunluk/$ad.log" 2>&1
}

ozet() {
  local ad=$1 kod=$2 log="$OUT/gunluk/$1.log"
  local son calisma hiz
  son=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  calisma=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  hiz=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  local cov ft corp
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$son")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$son")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$son")
  printf 'fuzz.sh: %-15s %s  execs %s (%s/s)  cov %s  ft %s  corpus %s\n' "$ad" \
    "$([ "$kod" -eq 0 ] && echo ok || echo FAILED)" "${calisma:-?}" "${hiz:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
}

if [ "$SURE" -gt 0 ]; then
  declare -A pidler=()
  # Waits for whichever running harness ends first and reports it.
  birini_bekle() {
    local bitti="" kod=0
    wait -n -p bitti "${!pidler[@]}" || kod=$?
    local ad=${pidler[$bitti]}
    unset "pidler[$bitti]"
    ozet "$ad" "$kod"
    if [ "$kod" -ne 0 ]; then
      echo "fuzz.sh: $ad failed (exit $kod; log: $OUT/gunluk/$ad.log)" >&2
      grep -E 'ERROR|SUMMARY|property violated|runtime error|Test unit written' "$OUT/gunluk/$ad.log" | head -n 20 >&2 || true
      hatalar+=("$ad")
    fi
  }
  for ad in "${HARNESSES[@]}"; do
    while [ ${#pidler[@]} -ge "$JOBS" ]; do birini_bekle; done
    fuzzla "$ad" &
    pidler[$!]=$ad
  done
  while [ ${#pidler[@]} -gt 0 ]; do birini_bekle; done
fi

if [ ${#hatalar[@]} -gt 0 ]; then
  echo "fuzz.sh: FAILED: ${hatalar[*]}" >&2
  exit 1
fi
echo "fuzz.sh: all harnesses pass"
