#!/usr/bin/env bash
# Takes the README's screenshot of the texture tool Vtex (its frame and its
# console "Salida") on an Xvfb server of its own, after the sample start
# script has made its pack; rerun it after changing how the tool looks.
#   scripts/vtex_screenshot.sh [BUILD_DIR]     (default: build/default)
# Writes docs/vtex.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
cmake --build "$build" --target Vtex Vtexxc >/dev/null

source testing/xvfb.sh
velto_start_xvfb || { echo "vtex_screenshot.sh: no Xvfb server" >&2; exit 1; }
work=$(mktemp -d)
trap 'velto_stop_xvfb || true; rm -rf "$work"' EXIT
export DISPLAY="$VELTO_TEST_DISPLAY" VELTO_DISPLAY=screen XDG_CONFIG_HOME="$work/config"
mkdir -p docs
cp samples/textool/VtexStart.py "$work/"
root=$PWD
(cd "$work" && PYTHONPATH="$root/$build/lib" "$root/$build/bin/Vtex" >/dev/null 2>&1) &
tool=$!

frame="" console=""
for _ in $(seq 1 400); do  # the frame, once the script's six bitmaps are listed
  for w in $(xdotool search --onlyvisible --pid "$tool" --class Vtex 2>/dev/null); do
    if [ "$(xdotool getwindowname "$w")" = "Console" ]; then console=$w; else frame=$w; fi
  done
  [ -n "$frame" ] && [ -f "$work/textures.mmp" ] && break
  sleep 0.05
done
sleep 0.5
xdotool windowactivate --sync "$frame"
xdotool key F6 End Return        # the list: the last bitmap, shown at the right
[ -n "$console" ] && xdotool windowactivate --sync "$console"  # the log above the frame
xdotool mousemove --window "$frame" 38 36   # over Abrir: its tool tip and prompt
sleep 0.7
xwd -silent -root | convert xwd:- -crop 960x702+0+0 -strip docs/vtex.png
echo "wrote docs/vtex.png"
xdotool windowactivate --sync "$frame" key alt+F4
wait $tool || true
