#!/usr/bin/env bash
# The installed tree, end to end:
#   install_test.sh BUILD WORK PYTHONDIR LIBDIR VERSION
# installs the build BUILD (already built) into WORK/prefix, moves the tree
# elsewhere (it must not depend on where it was installed), and checks that
# it holds the programs and no test program; that a CMake project and a
# pkg-config project build against it and run; that /usr/bin/python3 imports
# every module from it with only the installed module folder on PYTHONPATH;
# and that the installed programs answer --version and run.
set -euo pipefail
build=$(realpath "$1")
work=$2
pythondir=$3
libdir=$4
version=$5
here=$(dirname "$(realpath "$0")")
cd "$work"
rm -rf prefix moved consumer-cmake consumer-pkg run
mkdir -p run

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect NAME EXPECTED ACTUAL
expect() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "  expected: $2" >&2
    echo "  actual:   $3" >&2
  else
    echo "ok: $1"
  fi
}

cmake --install "$build" --prefix "$work/prefix" > install.log
mv prefix moved
tree=$work/moved

# Programs only: no test program, benchmark or demo host.
expect "installed programs" "Vtex carto_host console_host log_window_host max_host texpaklist" \
  "$(ls "$tree/bin" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
expect "no test program anywhere" "" \
  "$(find "$tree" -name '*_tests' -o -name '*_bench' -o -name '*demohost*' | sort)"
for f in "$libdir/libVkitc_d.so" "$libdir/1999/libVkitc.so" "$libdir/1999/libVmaxplug.so" \
         "$libdir/libVkit.so" "$libdir/libvelto_win32.so" "$libdir/libCarto_d.so" \
         "$libdir/cmake/Velto/VeltoConfig.cmake" "$libdir/pkgconfig/velto-vkitc_d.pc" \
         include/velto/base/BITMAP24/bitmap24.h include/velto/base/version.h \
         share/velto/samples/textool/VtexStart.py share/velto/samples/sample.mmp; do
  [ -f "$tree/$f" ] || fail "not installed: $f"
done

expected_consumer="Velto $version: 2 x 2 texels 1 2 3 4 5 6 7 8 9 10 11 12"

# A CMake project.
if cmake -S "$here/consumer" -B consumer-cmake -G Ninja -DCMAKE_PREFIX_PATH="$tree" \
      -DPython3_EXECUTABLE=/usr/bin/python3 > consumer-cmake.log 2>&1 &&
   cmake --build consumer-cmake >> consumer-cmake.log 2>&1; then
  expect "CMake consumer" "$expected_consumer" \
    "$(cd run && ../consumer-cmake/consumer cmake.bmp)"
else
  cat consumer-cmake.log >&2
  fail "the CMake consumer did not build"
fi

# A pkg-config project.
export PKG_CONFIG_PATH=$tree/$libdir/pkgconfig
mkdir -p consumer-pkg
if flags=$(pkg-config --cflags --libs velto-vkitc_d velto-vctrlc_d) &&
   g++ -std=c++20 -o consumer-pkg/consumer "$here/consumer/consumer.cpp" $flags \
       -Wl,-rpath,"$tree/$libdir"; then
  expect "pkg-config consumer" "$expected_consumer" \
    "$(cd run && ../consumer-pkg/consumer pkg.bmp)"
else
  fail "the pkg-config consumer did not build"
fi
# The folders of -I and -L, with the ".." that lead from the .pc file to the
# prefix resolved.
folders() {
  /usr/bin/python3 -c 'import os, sys
print(" ".join(t[:2] + os.path.normpath(t[2:]) if t[:2] in ("-I", "-L") else t
               for t in sys.stdin.read().split()))'
}
expect "pkg-config: the early base build's definition" \
  "-I$tree/include/velto -DVELTO_EARLY_BUILD" \
  "$(pkg-config --cflags velto-vkit | folders)"
expect "pkg-config: the earlier family's folder" "-L$tree/$libdir/1999 -lVkitc" \
  "$(pkg-config --libs velto-vkitc | folders)"
expect "pkg-config: the widget library brings its family and the interpreter" \
  "-L$tree/$libdir -lVhudxc_d -lRaster_d -lVkitc_d $(pkg-config --libs python3-embed | folders)" \
  "$(pkg-config --libs velto-vhudxc_d | folders)"
unset PKG_CONFIG_PATH

# Every module, imported by /usr/bin/python3 from the installed folders only.
python() {  # python PYTHONPATH CODE
  (cd run && env -i PATH=/usr/bin:/bin PYTHONPATH="$1" PYTHONNOUSERSITE=1 \
     PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$2")
}
modules=$tree/$pythondir
expect "later family modules" \
  "Vkitc $version $modules
Vhudxc $version $modules
Vctrlc $version $modules
Console $version $modules" \
  "$(python "$modules" '
import os, Vkitc, Vhudxc, Vctrlc, Console
for m in (Vkitc, Vhudxc, Vctrlc, Console):
    print(m.__name__, m.__version__, os.path.dirname(m.__file__))')"
expect "earlier family modules" \
  "Vkitc $version $tree/$libdir/1999
Vhudxc $version $tree/$libdir/1999" \
  "$(python "$tree/$libdir/1999" '
import os, Vkitc, Vhudxc
for m in (Vkitc, Vhudxc):
    print(m.__name__, m.__version__, os.path.dirname(m.__file__))')"
expect "Cartox inside the map editor stand-in" "Cartox $version $modules" \
  "$(python "$modules" "
import ctypes, os
ctypes.CDLL('$tree/$libdir/libCarto_d.so', mode=ctypes.RTLD_GLOBAL)
import Cartox
print('Cartox', Cartox.__version__, os.path.dirname(Cartox.__file__))")"
expect "Vtexxc found, and refused outside the texture tool" \
  "$modules ImportError Vtexxc runs inside the texture tool Vtex: its export _ProcessBitmaps was not found" \
  "$(python "$modules" "
import importlib.util, os
print(os.path.dirname(importlib.util.find_spec('Vtexxc').origin), end=' ')
try:
    import Vtexxc
except ImportError as error:
    print('ImportError', error)")"

# The installed programs.
for program in max_host carto_host console_host log_window_host; do
  expect "$program --version" "$program (Velto tools) $version" "$("$tree/bin/$program" --version)"
done
echo 'import Cartox; Cartox.AV(0, 0); Cartox.AV(2, 0); Cartox.AV(2, 2); Cartox.CS(); print("Cartox", Cartox.__version__)' \
  > run/script.py
expect "installed carto_host runs a script with the installed Cartox" \
  "Cartox $version" "$(cd run && "$tree/bin/carto_host" script.py | head -1)"
expect "installed max_host exports with the installed plug-in, found by itself" \
  "0 arm.vod crate.vod wave.vmv" \
  "$(cd run && "$tree/bin/max_host" > max_host.out; echo $?) $(cd run && ls crate.vod arm.vod wave.vmv | tr '\n' ' ' | sed 's/ $//')"
expect "max_host names the installed plug-in" "libVmaxplug.so: \"" \
  "$(head -1 run/max_host.out | cut -c1-17)"
expect "installed texpaklist lists the installed sample pack" "0" \
  "$(cd run && "$tree/bin/texpaklist" "$tree/share/velto/samples/sample.mmp" > texpaklist.out; echo $?)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed tree works"
