#!/usr/bin/env bash
# Runs the module-call benchmark and prints the cost of one call into the
# module Vkitc (V_BitMap24_GetDimension on a pointer string) against a plain
# Python function doing the same tuple work, as a ratio.
# Usage: bench/vkitc_compare.sh [build dir]   (default build/default)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup vkitc_call_bench "${1:-}"
bench_run

/usr/bin/python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
per_call = {name: 1e9 / runs[name]["items_per_second"] for name in ("ModuleCall", "PythonCall")}
print("module call (V_BitMap24_GetDimension): %6.1f ns per call" % per_call["ModuleCall"])
print("plain Python function, same tuple work: %6.1f ns per call" % per_call["PythonCall"])
print("ratio module / Python: %.2f" % (per_call["ModuleCall"] / per_call["PythonCall"]))
PY
