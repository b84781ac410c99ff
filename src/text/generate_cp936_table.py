#!/usr/bin/env python3
"""Writes src/text/CodePage936Table.inc from tests/text/data/bestfit936.txt, the records of the
published code page 936 table. Run it from the top folder after a change of that file; the build
does not run it."""

import pathlib
import sys

top = pathlib.Path(__file__).resolve().parents[2]
records = (top / "tests/text/data/bestfit936.txt").read_text().splitlines()

singles, pairs, wide = {}, {}, {}
section, lead = None, 0x80
for line in records:
    line = line.split(";", 1)[0].split()
    if not line:
        continue
    if line[0] in ("CODEPAGE", "CPINFO", "DBCSRANGE", "ENDCODEPAGE"):
        section = line[0]
        continue
    if line[0] in ("MBTABLE", "WCTABLE"):
        section = line[0]
        continue
    if line[0] == "DBCSTABLE":
        # The header names its lead byte only in a comment: the tables come in the order of the leads.
        section, lead = "DBCSTABLE", lead + 1
        continue
    key, value = int(line[0], 16), int(line[1], 16)
    if section == "MBTABLE":
        singles[key] = value
    elif section == "DBCSTABLE":
        pairs[(lead << 8) | key] = value
    elif section == "WCTABLE":
        wide[key] = value

trails = [t for t in range(0x40, 0xFF) if t != 0x7F]
table = [pairs.get((lead << 8) | t, 0x003F) for lead in range(0x81, 0xFF) for t in trails]
assert lead == 0xFE, "one table for each lead byte 0x81-0xfe"
assert all(singles.get(b) == b for b in range(0x80)), "ASCII maps to itself"

inverse = {}
for b, u in singles.items():
    inverse.setdefault(u, b)
for bytes_, u in sorted(pairs.items()):
    inverse.setdefault(u, bytes_)
best_fits = sorted((u, b) for u, b in wide.items() if inverse.get(u) != b)
assert all(inverse.get(u) == b for u, b in wide.items() if (u, b) not in best_fits)

out = ["// Made by generate_cp936_table.py from tests/text/data/bestfit936.txt; do not edit.", ""]
out.append("// The character of each two-byte sequence: lead 0x81-0xfe, trail 0x40-0xfe without 0x7f.")
out.append("constexpr char16_t pairCharacters[126 * 190] = {")
for i in range(0, len(table), 12):
    out.append("    " + " ".join("0x%04x," % u for u in table[i:i + 12]))
out.append("};")
out.append("")
out.append("// Characters the system writes as a near one (a best fit) rather than as '?'.")
out.append("constexpr BestFit bestFits[%d] = {" % len(best_fits))
for i in range(0, len(best_fits), 6):
    out.append("    " + " ".join("{0x%04x, 0x%04x}," % e for e in best_fits[i:i + 6]))
out.append("};")
out.append("")
out.append("constexpr char16_t euroByteCharacter = 0x%04x; // byte 0x80" % singles[0x80])
out.append("constexpr char16_t byteFfCharacter = 0x%04x;   // byte 0xff" % singles[0xFF])
(top / "src/text/CodePage936Table.inc").write_text("\n".join(out) + "\n")
print("pairs %d, best fits %d" % (len(pairs), len(best_fits)), file=sys.stderr)
