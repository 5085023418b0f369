#!/usr/bin/env bash
# Runs the module-call benchmark and prints the cost of one call into the
# module Vkitc (V_BitMap24_GetDimension on a pointer string) against a plain
# Python function doing the same tuple work, as a ratio.
# Usage: bench/vkitc_compare.sh [build dir]   (default build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bench=$build/bin/vkitc_call_bench
[ -x "$bench" ] || { echo "build the default preset first ($bench missing)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
json=$work/result.json
(cd "$work" && "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
   --benchmark_out="$json" --benchmark_out_format=json >/dev/null)

/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
per_call = {name: 1e9 / runs[name]["items_per_second"] for name in ("ModuleCall", "PythonCall")}
print("module call (V_BitMap24_GetDimension): %6.1f ns per call" % per_call["ModuleCall"])
print("plain Python function, same tuple work: %6.1f ns per call" % per_call["PythonCall"])
print("ratio module / Python: %.2f" % (per_call["ModuleCall"] / per_call["PythonCall"]))
PY
