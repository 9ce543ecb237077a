#!/usr/bin/env bash
# Starts the reference server on a free loopback port with a short silence
# time-out, runs the SignalR client conformance script against it, stops it.
# Usage: calistir.sh <zelvano-sunucu> <work folder>
set -euo pipefail
sunucu="$1"
is="$2"
burasi="$(cd "$(dirname "$0")" && pwd)"

rm -rf "$is"
mkdir -p "$is/veri"
printf '{"istemciZamanAsimiMs": 3000, "pingAraligiMs": 500}\n' > "$is/ayar.json"

if [ ! -d "$burasi/node_modules/@microsoft/signalr" ]; then
  (cd "$burasi" && npm ci --no-audit --no-fund)
fi

"$sunucu" --port 0 --veri "$is/veri" --ayar "$is/ayar.json" > "$is/cikti" 2> "$is/gunluk" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

url=""
for _ in $(seq 1 100); do
  url="$(head -n1 "$is/cikti" 2>/dev/null | sed -n 's/^dinleniyor //p')"
  [ -n "$url" ] && break
  kill -0 $pid 2>/dev/null || { cat "$is/gunluk" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "server did not start" >&2; exit 1; }

if ! node "$burasi/test.mjs" "$url"; then
  echo "--- server log ---" >&2
  cat "$is/gunluk" >&2
  exit 1
fi
