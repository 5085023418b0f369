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
