#!/usr/bin/env bash
# Runs the data-file benchmark beside the machine's own copy speed on the same
# 256 MiB file (cat to /dev/null and dd) and prints the ratios.
# Usage: bench/datafile_compare.sh [build dir]   (default build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup datafile_bench "${1:-}"
bench_run 3
file=$work/datafile_bench.bin
mib=256

cat_s=$(best sh -c "cat '$file' > /dev/null")
dd_read_s=$(best dd if="$file" of=/dev/null bs=1M)
dd_write_s=$(best dd if=/dev/zero of="$work/dd.bin" bs=1M count=$mib)

/usr/bin/python3 - "$json" "$cat_s" "$dd_read_s" "$dd_write_s" "$mib" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
cat_s, dd_read_s, dd_write_s, mib = map(float, sys.argv[2:6])
rate = lambda s: mib * 1.048576 / s  # MB/s
print(f"{'case':<22}{'MB/s':>10}{'vs cat':>10}{'vs dd':>10}")
ref = {"Read": (rate(cat_s), rate(dd_read_s)), "Write": (rate(dd_write_s), rate(dd_write_s))}
for b in data["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    mbs = b["bytes_per_second"] / 1e6
    cat_ref, dd_ref = ref["Read" if name.startswith("Read") else "Write"]
    print(f"{name:<22}{mbs:>10.0f}{mbs / cat_ref:>10.2f}{mbs / dd_ref:>10.2f}")
print(f"{'cat (read)':<22}{rate(cat_s):>10.0f}")
print(f"{'dd (read, 1 MiB)':<22}{rate(dd_read_s):>10.0f}")
print(f"{'dd (write, 1 MiB)':<22}{rate(dd_write_s):>10.0f}   (write rows are compared with dd's write)")
PY
