#!/usr/bin/env python3
"""Writes font8x8.cpp, the 8 x 8 bitmap font of outtextxy, from a PSF1
console font of 256 glyphs in code page 866 order (Debian console-data).

usage: make_font8x8.py [/usr/share/consolefonts/alt-8x8.psf.gz] > font8x8.cpp
"""
import gzip
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts/alt-8x8.psf.gz"
data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
if data[0:2] != b"\x36\x04" or data[3] != 8:
    sys.exit("not a PSF1 font with 8-line glyphs: " + path)
glyphs = data[4:4 + 256 * 8]

print("// 8 x 8 bitmap font of outtextxy, code page 866: one byte per scan line,")
print("// top first, most significant bit leftmost. Made by make_font8x8.py from")
print("// " + path.rsplit("/", 1)[-1] + " (Debian console-data).")
print('#include "platform/font8x8.h"')
print()
print("namespace platform::internal {")
print()
print("const u8 font8x8[256][8] = {")
for c in range(256):
    row = ", ".join("0x%02X" % b for b in glyphs[c * 8:c * 8 + 8])
    print("    {%s},  // 0x%02X" % (row, c))
print("};")
print()
print("}  // namespace platform::internal")
