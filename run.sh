#!/usr/bin/env bash
# Builds the system without its tests (build/run) and runs its main jobs on
# sample data. Everything the demos make is kept in build/run/demo-output and
# listed at the end.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/run
# Configured once; later runs let the build itself configure again when a
# CMakeLists.txt changed, and rebuild only what changed.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPython3_EXECUTABLE=/usr/bin/python3 --log-level=WARNING >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

echo
echo "Built:"
# Only what the system delivers: libraries, scripting modules and programs
# (the build writes the list; stand-ins and demo hosts are left out).
while IFS= read -r f; do
  [ -f "$build/$f" ] && echo "  $f"
done < "$build/products.txt"

root=$PWD
bin=$root/$build/bin
lib=$root/$build/lib
out=$root/$build/demo-output
rm -rf "$out"
mkdir -p "$out"/{texpaklist,maps,console,input,textool/snapshots,textool/listed,export,hud}

# The main job on sample data: list the sample texture pack; texpaklist writes
# its BMP files into the current folder.
echo
echo "Listing samples/sample.mmp (its BMP files go to $build/demo-output/texpaklist):"
(cd "$out/texpaklist" && "$bin/texpaklist" "$root/samples/sample.mmp")

echo
echo "A script edits a map inside the map editor stand-in:"
(cd "$out/maps" && "$bin/carto_host" "$root/mapeditor_module/demo/edit_map.py")

echo
echo "A short session in the script console (lines of console/demo/session.txt typed into it):"
(cd "$out/console" && "$bin/console_host" "$root/console/demo/session.txt")

echo
echo "A script binds actions to keys and mouse buttons on an input host and hears the input:"
(cd "$out/input" && PYTHONPATH="$lib:$root/input/demo" /usr/bin/python3 "$root/input/demo/bind_keys.py")

# The texture tool: the sample start script turns images it makes into a
# texture pack with every format; texpaklist lists the pack.
cp samples/textool/VtexStart.py "$out/textool/"
echo
echo "The texture tool Vtex runs samples/textool/VtexStart.py in $build/demo-output/textool:"
# Headless: on a display the tool would wait for its window to be closed.
(cd "$out/textool" && VELTO_DISPLAY=none "$bin/Vtex" --snapshots snapshots)
echo "Its pack, listed by texpaklist (the BMP files it writes go to textool/listed):"
(cd "$out/textool/listed" && "$bin/texpaklist" ../textures.mmp)
echo "The tool's window and views were saved in textool/snapshots (window.bmp, top.bmp, picked.bmp, bitmaps.txt)."
echo
echo "The modeller host loads the export plug-in and exports its demo scenes:"
(cd "$out/export" && "$bin/max_host" "$lib/1999/libVmaxplug.so" .)

# A script draws a HUD with the widget library through the renderer
# stand-in and saves the picture; on a display it plays in a window for a
# few seconds first.
echo
echo "A script draws a HUD with the widget library:"
(cd "$out/hud" && PYTHONPATH="$lib:$root/input/demo" /usr/bin/python3 "$root/scorer/demo/hud_demo.py" . --seconds 5)
echo "To play it by hand on a display, until Esc:"
echo "  PYTHONPATH=$build/lib:input/demo /usr/bin/python3 scorer/demo/hud_demo.py $build/demo-output/hud"

echo
echo "What the demos made, kept in $build/demo-output:"
(cd "$out" && find . -type f | LC_ALL=C sort | while IFS= read -r f; do
  printf '  %-40s %8d bytes\n' "${f#./}" "$(stat -c %s "$f")"
done)
