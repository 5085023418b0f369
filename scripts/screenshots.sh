#!/usr/bin/env bash
# Takes the README's screenshots of the script console and the log window on
# an Xvfb server of its own (a free display number), driving them with
# xdotool; rerun it after changing how they look.
#   scripts/screenshots.sh [BUILD_DIR]     (default: build/default)
# Writes docs/console_window.png and docs/log_window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
cmake --build "$build" --target console_host log_window_host >/dev/null

source testing/xvfb.sh
velto_start_xvfb || { echo "screenshots.sh: no Xvfb server" >&2; exit 1; }
trap velto_stop_xvfb EXIT
export DISPLAY="$VELTO_TEST_DISPLAY" VELTO_DISPLAY=screen
mkdir -p docs

window_of() {  # window_of PID: the process's visible window, once it shows
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}

shot() {  # shot WINDOW FILE: the window with its frame, as PNG
  local frame
  frame=$(xwininfo -id "$1" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  xwd -silent -id "${frame:-$1}" | convert xwd:- -strip "$2"
  echo "wrote $2"
}

# The console: input pane opened with the splitter, a few lines run, one typed.
"$build/bin/console_host" --window >/dev/null 2>&1 &
host=$!
w=$(window_of $host)
xdotool windowactivate --sync "$w"
xdotool mousemove --window "$w" 320 476 mousedown 1 mousemove --window "$w" 320 360 mouseup 1
xdotool mousemove --window "$w" 200 420 click 1
for line in 'x = 6 * 7' "print('x is', x)" 'sum(range(10))' '[n * n for n in range(8)]'; do
  xdotool type --delay 15 "$line"
  xdotool key Return
  sleep 0.3
done
xdotool type --delay 15 "print('typed, not yet run')"
sleep 0.5
shot "$w" docs/console_window.png
xdotool key alt+F4
wait $host || true

# The log window: what was sent to mout.
printf '%s\n' 'Velto log window' 'Pack "textures.pak": 42 textures read' \
  'Warning: texture "wall03" has no mip-maps' 'Ready.' | "$build/bin/log_window_host" >/dev/null 2>&1 &
host=$!
w=$(window_of $host)
sleep 0.5
shot "$w" docs/log_window.png
xdotool windowactivate --sync "$w" key alt+F4
wait $host || true
