#!/usr/bin/env bash
# Builds the app and the reference server, starts the server on loopback and
# opens the Zelvano window connected to it. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
KOK=$(pwd)
BUILD=${ZELVANO_BUILD:-$KOK/build}

./scripts/setup-deps.sh
cmake -S "$KOK" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
HEDEFLER=(ZelvanoApp)
if cmake --build "$BUILD" --target help | grep -q '^zelvano-sunucu:'; then HEDEFLER+=(zelvano-sunucu); fi
cmake --build "$BUILD" -j "$(nproc)" --target "${HEDEFLER[@]}"

VERI=${ZELVANO_CALISMA:-$BUILD/calistir}
mkdir -p "$VERI/sunucu" "$VERI/uygulama"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; run it as: xvfb-run -a ./scripts/run.sh" >&2
  exit 2
fi

SUNUCU_ARG=()
SUNUCU_PID=
if [ -x "$BUILD/server/zelvano-sunucu" ]; then
  CIKTI="$VERI/sunucu.out"
  : >"$CIKTI"
  "$BUILD/server/zelvano-sunucu" --port "${ZELVANO_PORT:-0}" --veri "$VERI/sunucu" >"$CIKTI" 2>"$VERI/sunucu.log" &
  SUNUCU_PID=$!
  trap 'kill "$SUNUCU_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    SATIR=$(head -n1 "$CIKTI")
    [[ "$SATIR" == dinleniyor* ]] && break
    kill -0 "$SUNUCU_PID" 2>/dev/null || { echo "run.sh: server did not start (see $VERI/sunucu.log)" >&2; exit 1; }
    sleep 0.1
  done
  [[ "$SATIR" == dinleniyor* ]] || { echo "run.sh: server did not report its address" >&2; exit 1; }
  ADRES=${SATIR#dinleniyor }
  echo "run.sh: server at $ADRES (log: $VERI/sunucu.log)"
  SUNUCU_ARG=("--sunucu=$ADRES")
fi

"$BUILD/runner/ZelvanoApp" "${SUNUCU_ARG[@]}" "--veri=$VERI/uygulama" "$@"
