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
# Only what the system delivers: libraries, scripting modules and programs
# (the build writes the list; test programs, stand-ins and benchmarks are
# left out).
while IFS= read -r f; do
  [ -f "$build/$f" ] && echo "  $f"
done < "$build/products.txt"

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
echo
echo "A short session in the script console (lines of console/demo/session.txt typed into it):"
host=$PWD/$build/bin/console_host
session=$PWD/console/demo/session.txt
(cd "$work" && "$host" "$session")
echo
echo "A script binds actions to keys and mouse buttons on an input host and hears the input:"
PYTHONPATH="$PWD/$build/lib:$PWD/input/demo" /usr/bin/python3 input/demo/bind_keys.py

# The texture tool: the sample start script turns images it makes into a
# texture pack with every format; texpaklist lists the pack.
vtex_run=$PWD/$build/vtex_run
rm -rf "$vtex_run" && mkdir -p "$vtex_run/snapshots"
cp samples/textool/VtexStart.py "$vtex_run/"
echo
echo "The texture tool Vtex runs samples/textool/VtexStart.py in $vtex_run:"
# Headless: on a display the tool would wait for its window to be closed.
(cd "$vtex_run" && VELTO_DISPLAY=none "$OLDPWD/$build/bin/Vtex" --snapshots snapshots)
echo "Its pack, listed by texpaklist (the BMP files it writes go to $vtex_run/listed):"
mkdir -p "$vtex_run/listed"
(cd "$vtex_run/listed" && "$lister" ../textures.mmp)
echo "The tool's window and views were saved in $vtex_run/snapshots (window.bmp, top.bmp, picked.bmp, bitmaps.txt)."
echo
echo "The modeller host loads the export plug-in and exports its demo scenes:"
maxhost=$PWD/$build/bin/max_host
plugin=$PWD/$build/lib/1999/libVmaxplug.so
(cd "$work" && "$maxhost" "$plugin" .)

# A script draws a HUD with the widget library through the renderer
# stand-in and saves the picture; on a display it plays in a window for a
# few seconds first.
echo
echo "A script draws a HUD with the widget library:"
PYTHONPATH=$PWD/$build/lib:$PWD/input/demo /usr/bin/python3 scorer/demo/hud_demo.py \
  "$PWD/$build/hud_demo" --seconds 5
echo "To play it by hand on a display, until Esc:"
echo "  PYTHONPATH=$build/lib:input/demo /usr/bin/python3 scorer/demo/hud_demo.py $build/hud_demo"
