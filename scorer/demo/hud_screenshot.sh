#!/usr/bin/env bash
# Makes docs/hud_demo.png, the README's picture of the HUD demo: runs the demo
# on an Xvfb server of its own (testing/with_display.sh), presses a few of its
# keys with xdotool and saves the window with its title bar. Needs a build of
# the default preset.
#   scorer/demo/hud_screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-$PWD/docs/hud_demo.png}
build=$PWD/build/default
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  PYTHONPATH="$build/lib:$PWD/input/demo" /usr/bin/python3 scorer/demo/hud_demo.py \
    "$work/out" --seconds 30 >"$work/log" 2>&1 &
  local demo=$!
  for _ in $(seq 1 200); do
    grep -q "^HUD window" "$work/log" 2>/dev/null && break
    sleep 0.05
  done
  local window
  window=$(awk '/^HUD window/ {print $3}' "$work/log")
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 160 60
  xdotool key --delay 80 Right Right Up Up
  xdotool click 4 click 4
  xdotool keydown Control_L keydown space keyup space keyup Control_L
  sleep 0.5
  # The frame the window manager put around the window, with the title bar.
  local frame
  frame=$(xwininfo -id "$window" -children | awk '/Parent window id:/ {print $4}')
  xwd -silent -id "$frame" | convert xwd:- "$out"
  xdotool key Escape
  wait "$demo"
}

export -f run
export work build out
VELTO_DISPLAY=screen testing/with_display.sh bash -c run
echo "Wrote $out"
