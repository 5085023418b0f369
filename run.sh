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

echo
echo "A script edits a map inside the map editor stand-in:"
"$build"/bin/carto_host mapeditor_module/demo/edit_map.py
