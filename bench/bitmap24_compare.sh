#!/usr/bin/env bash
# Runs the 24-bit BMP benchmark (write and read of a 4096 x 4096 image) beside
# ImageMagick's convert (/usr/bin/convert, Debian package imagemagick; install
# with scripts/install-deps.sh --bench) turning the same file into a BMP, and
# beside a plain copy of the file (cp); prints the times and the ratios.
# Usage: bench/bitmap24_compare.sh [build dir]   (default build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup bitmap24_bench "${1:-}"
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "$convert missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
bench_run
file=$work/bitmap24_bench.bmp  # left by the benchmark's write

# The file's size field is 0, which convert reports ("length and filesize do
# not match") before it converts the image all the same.
convert_s=$(best "$convert" "$file" "BMP3:$work/convert.bmp")
[ -s "$work/convert.bmp" ] || { echo "convert wrote nothing" >&2; exit 1; }
cp_s=$(best cp "$file" "$work/copy.bmp")

/usr/bin/python3 - "$json" "$convert_s" "$cp_s" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
convert_s, cp_s = float(sys.argv[2]), float(sys.argv[3])
ms = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        ms[b["run_name"].split("/")[0]] = b["real_time"]  # milliseconds
read, write, fresh = ms["ReadBMP"], ms["WriteBMP"], ms["WriteBMPNewFile"]
both = read + write
rows = [
    ("V_BitMap24 read", read),
    ("V_BitMap24 write", write),
    ("  into a new file", fresh),
    ("V_BitMap24 read + write", both),
    ("convert (read + write)", convert_s * 1000),
    ("cp (plain copy)", cp_s * 1000),
]
print(f"{'4096 x 4096, 24 bits':<26}{'ms':>10}")
for name, t in rows:
    print(f"{name:<26}{t:>10.1f}")
print()
print(f"convert / (read + write): {convert_s * 1000 / both:6.2f}   (above 1: V_BitMap24 is faster)")
print(f"(read + write) / cp:      {both / (cp_s * 1000):6.2f}   (1 would be copy speed)")
print(f"read / cp:                {read / (cp_s * 1000):6.2f}")
print(f"write / cp:               {write / (cp_s * 1000):6.2f}")
print(f"(read + write into a new file) / cp: {(read + fresh) / (cp_s * 1000):6.2f}"
      "   (without truncating the last round's file)")
PY
