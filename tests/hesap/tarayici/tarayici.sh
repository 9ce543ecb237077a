#!/bin/sh
# Stands in for the user's web browser (ZELVANO_TARAYICI): hands the one
# address argument to the Playwright script.
dizin="$(cd "$(dirname "$0")" && pwd)"
exec node "$dizin/giris.mjs" "$1" >> "${ZELVANO_PW_GUNLUK:-/dev/null}" 2>&1
