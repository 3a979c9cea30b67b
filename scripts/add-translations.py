#!/usr/bin/env python3
"""Merges translations into the language packs.

Usage: scripts/add-translations.py FILE.json
FILE.json maps each Turkish source text to {"en": "...", "ru": "..."}. Entries are added to (or replace
those in) the "launcher" tables of resources/Locales/en.json and ru.json, which are rewritten with sorted
keys so that every change reads as a small diff.
"""
import json
import pathlib
import sys

locales = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Locales"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    entries = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    for code in ("en", "ru"):
        path = locales / f"{code}.json"
        pack = json.loads(path.read_text(encoding="utf-8"))
        table = pack.setdefault("launcher", {})
        for source, translations in entries.items():
            text = translations.get(code, "").strip()
            if not text:
                print(f"add-translations: no {code} text for {source!r}", file=sys.stderr)
                return 1
            table[source] = text
        pack["launcher"] = dict(sorted(table.items()))
        path.write_text(json.dumps(pack, ensure_ascii=False, indent=4) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
