#!/usr/bin/env bash
# Runs the texture pack benchmark (256 true-colour textures of 256 x 256,
# about 50 MB) and prints each case beside the plain copy of the same file
# (the benchmark's own PlainCopy and cp) as ratios of time.
# Last, the first load of the pack in a new process (pack_first_load) beside
# cp, each process started anew for every run.
# Usage: bench/resources_compare.sh [build dir]   (default build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup resources_bench "${1:-}"
bench_run
file=$work/resources_bench.mmp  # left by the benchmark's write
cp_s=$(best cp "$file" "$work/cp.mmp")
# A new process for each run: the first load of the pack, as a game meets it.
first_s=$(best "$build/bin/pack_first_load" "$file")
"$build/bin/pack_first_load" "$file" || exit 1

/usr/bin/python3 - "$json" "$cp_s" "$(stat -c %s "$file")" "$first_s" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
cp_s, size, first_s = float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
times = {b["run_name"].split("/")[0]: b["real_time"] / 1000.0 for b in data["benchmarks"]
         if b.get("aggregate_name") == "median"}  # milliseconds -> seconds
copy_s = times["PlainCopy"]
print(f"pack file: {size / 1e6:.1f} MB")
print(f"{'case':<16}{'ms':>10}{'MB/s':>10}{'/ PlainCopy':>13}{'/ cp':>8}")
for name, s in times.items():
    print(f"{name:<16}{s * 1000:>10.1f}{size / 1e6 / s:>10.0f}{s / copy_s:>13.2f}{s / cp_s:>8.2f}")
print(f"{'cp':<16}{cp_s * 1000:>10.1f}{size / 1e6 / cp_s:>10.0f}{cp_s / copy_s:>13.2f}{1:>8.2f}")
print(f"new process: first load {first_s * 1000:.1f} ms, cp {cp_s * 1000:.1f} ms, "
      f"{first_s / cp_s:.2f} times cp")
PY
