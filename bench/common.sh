# Set-up shared by the side-by-side scripts of bench/; sourced, not run.
#
#   bench_setup PROGRAM [build dir]
#       checks build/bin/PROGRAM (default build dir: build/default), makes a
#       scratch folder removed on exit, exports it as VELTO_BENCH_DIR and
#       enters it (the library's log file lands there). Sets $here, $build,
#       $bench, $work and $json.
#   bench_run [repetitions]
#       runs the benchmark, medians only, into $json.
#   best COMMAND...
#       the shortest of five wall-clock runs of COMMAND, in seconds.

bench_setup() {
  here=$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)
  build=$(cd "${2:-$here/build/default}" && pwd)
  bench=$build/bin/$1
  [ -x "$bench" ] || { echo "build the default preset first ($bench missing)" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export VELTO_BENCH_DIR=$work
  cd "$work"
  json=$work/result.json
}

bench_run() {
  "$bench" --benchmark_repetitions="${1:-5}" --benchmark_report_aggregates_only=true \
           --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" \
    || { cat "$work/bench.log" >&2; exit 1; }
}

# A failing command is timed all the same: the caller checks what it wrote.
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}

best() {
  local b=999999 t
  for _ in 1 2 3 4 5; do
    t=$(seconds "$@")
    b=$(echo "if ($t < $b) $t else $b" | bc -l)
  done
  echo "$b"
}
