#!/usr/bin/env python3
"""Adds or updates translations in assets/i18n/*.json, keeping each file sorted
by first appearance. Usage: ceviri_ekle.py <file.json> where the file maps a
Turkish key to {"en": ..., "es": ..., "pt-BR": ..., "de": ..., "fr": ..., "ru": ..., "ar": ...}."""
import json, os, sys

KOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "i18n")
DILLER = ["en", "es", "pt-BR", "de", "fr", "ru", "ar"]

def main():
    yeni = json.load(open(sys.argv[1], encoding="utf-8"))
    for dil in DILLER:
        yol = os.path.join(KOK, dil + ".json")
        try:
            mevcut = json.load(open(yol, encoding="utf-8"))
        except (OSError, ValueError):
            mevcut = {}
        for anahtar, ceviriler in yeni.items():
            if ceviriler is None:
                mevcut.pop(anahtar, None)
                continue
            if dil not in ceviriler or not ceviriler[dil]:
                sys.exit(f"{dil} missing for {anahtar!r}")
            mevcut[anahtar] = ceviriler[dil]
        with open(yol, "w", encoding="utf-8") as f:
            json.dump(mevcut, f, ensure_ascii=False, indent=1)
            f.write("\n")

if __name__ == "__main__":
    main()
