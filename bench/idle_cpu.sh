#!/usr/bin/env bash
# CPU used by idle windows: the script console (console_host --window), the
# log window (log_window_host) and the texture tool Vtex (no start script),
# each left alone for 10 s on an Xvfb server of its own once its window
# shows. Prints the share of one core each used (user + system time from
# /proc) over those seconds. Not a test: a figure for the closing note.
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (default: build/default, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/default}" && pwd)
seconds=${2:-10}
for program in console_host log_window_host Vtex; do
  [ -x "$build/bin/$program" ] || { echo "idle_cpu.sh: $build/bin/$program missing" >&2; exit 1; }
done

source testing/xvfb.sh
velto_start_xvfb || { echo "idle_cpu.sh: no Xvfb server" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  velto_stop_xvfb || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$VELTO_TEST_DISPLAY" VELTO_DISPLAY=screen XDG_CONFIG_HOME="$work/config"
ticks=$(getconf CLK_TCK)

cpu_ticks() {  # user + system clock ticks of a process so far
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

measure() {  # measure NAME PID: waits for its window, then idles SECONDS
  local name=$1 pid=$2 window=""
  for _ in $(seq 1 400); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "idle_cpu.sh: $name showed no window" >&2; exit 1; }
  sleep 2  # start-up work and the first paints are over
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  awk -v name="$name" -v used=$((after - before)) -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "%-16s %6.2f%% of a core (%d ticks of 1/%d s in %d s)\n", name, 100 * used / hz / s, used, hz, s }'
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

"$build/bin/console_host" --window </dev/null >/dev/null 2>&1 &
pids+=($!)
measure "console window" "$!"

printf '%s\n' 'Velto log window' 'Ready.' | "$build/bin/log_window_host" >/dev/null 2>&1 &
pids+=($!)
measure "log window" "$!"

mkdir -p "$work/vtex"
(cd "$work/vtex" && PYTHONPATH="$build/lib" exec "$build/bin/Vtex" >/dev/null 2>&1) &
pids+=($!)
measure "Vtex" "$!"
