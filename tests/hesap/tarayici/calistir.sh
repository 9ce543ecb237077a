#!/usr/bin/env bash
# Runs the browser sign-in test inside a private network namespace whose only
# interface is loopback: the reference server, the app's listener and Chromium
# all live there. The Playwright package is installed first, outside it.
# Usage: calistir.sh <hesap_tarayici_testi> [gtest arguments]
set -euo pipefail
burasi="$(cd "$(dirname "$0")" && pwd)"
program="$1"
shift

if [ ! -d "$burasi/node_modules/playwright-core" ]; then
  (cd "$burasi" && npm ci --no-audit --no-fund)
fi
chmod +x "$burasi/tarayici.sh"

if [ "$(id -u)" -eq 0 ]; then
  ayir=(unshare -n)
else
  ayir=(unshare -r -n)
fi
exec "${ayir[@]}" bash -c 'ip link set lo up && exec "$@"' _ "$program" "$@"
