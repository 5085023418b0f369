#!/usr/bin/env bash
# Builds the default preset and runs the system's main job on sample data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build --preset default -j "$(nproc)"

build=build/default
echo
echo "Built:"
for f in "$build"/lib/*.so* "$build"/lib/1999/*.so* "$build"/bin/*; do
  [ -f "$f" ] && echo "  ${f#$build/}"
done

# The main job on sample data: list the sample texture pack in a fresh
# directory and show the BMP files that texpaklist wrote there.
pack=$PWD/samples/sample.mmp
lister=$PWD/$build/bin/texpaklist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo
echo "Listing samples/sample.mmp in $work:"
(cd "$work" && "$lister" "$pack")
echo
echo "Written:"
(cd "$work" && for f in *.bmp; do
  if [ -f "$f" ]; then printf '  %-12s %6d bytes\n' "$f" "$(stat -c %s "$f")"; fi
done)
echo
echo "A script edits a map inside the map editor stand-in:"
"$build"/bin/carto_host mapeditor_module/demo/edit_map.py

# A script draws a HUD with the widget library through the renderer
# stand-in and saves the picture.
echo
echo "A script draws a HUD with the widget library:"
PYTHONPATH=$PWD/$build/lib /usr/bin/python3 scorer/demo/hud_demo.py "$PWD/$build/hud_demo"
