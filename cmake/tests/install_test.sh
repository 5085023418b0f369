#!/usr/bin/env bash
# The installed tree, end to end:
#   install_test.sh BUILD WORK PYTHONDIR LIBDIR VERSION
# installs the build BUILD (already built) into a private prefix WORK/prefix,
# moves that tree to WORK/moved (it must not depend on where it was
# installed), and stages it with DESTDIR for the prefix /usr. Each of
# the three trees is used by a CMake project and a pkg-config project (built
# and run, the pkg-config one with the run path the README gives), by
# /usr/bin/python3 (every module imported with only the installed folders on
# PYTHONPATH, and the HUD demo), by the installed Vtex (run headless with a
# start script that imports Vtexxc) and console_host (importing Vkitc), the
# installed max_host's help and the installed sample pack script. The
# moved tree is also checked
# for what it holds: programs and no test program, versioned libraries in the
# project's own folder and nothing else in LIBDIR, $ORIGIN-relative RPATHs,
# public headers only, each compiling on its own; the CMake package's
# demands on the machine, its components and its interpreter; and the
# installed programs.
set -euo pipefail
build=$(realpath "$1")
work=$2
pythondir=$3
libdir=$4
version=$5
lib=$libdir/velto  # the libraries' folder
major=${version%%.*}
here=$(dirname "$(realpath "$0")")
source=$(realpath "$here/../..")
cd "$work"
rm -rf prefix moved staged consumer-cmake private moved-use staged-use find-* run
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

expected_consumer="Velto $version: 2 x 2 texels 1 2 3 4 5 6 7 8 9 10 11 12"
expected_libraries="Velto $version: libraries 0 1 2, 0 sectors, headless"
# The libraries the consumer of every header links, by their pkg-config names.
libraries_packages="velto-vhudxc_d velto-vctrlc_d velto-console_d velto-maxsdk velto-carto_d"

# python PYTHONPATH CODE: /usr/bin/python3 with nothing of the caller's
# environment.
python() {
  (cd "$work/run" && env -i PATH=/usr/bin:/bin PYTHONPATH="$1" PYTHONNOUSERSITE=1 \
     PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$2")
}

# pkg_consumer TREE OUT CHECK PROGRAM EXPECTED PACKAGE...: builds
# consumer/PROGRAM.cpp into OUT with the flags of the packages of TREE, runs
# it there and expects what it prints.
pkg_consumer() {
  local tree=$1 out=$2 check=$3 program=$4 expected=$5
  shift 5
  local flags runpath
  # The README's recipe: the run path is the first package's libdir.
  if flags=$(PKG_CONFIG_PATH=$tree/$libdir/pkgconfig pkg-config --cflags --libs "$@") &&
     runpath=$(PKG_CONFIG_PATH=$tree/$libdir/pkgconfig pkg-config --variable=libdir "$1") &&
     g++ -std=c++20 -o "$out/$program" "$here/consumer/$program.cpp" $flags \
         -Wl,-rpath,"$runpath"; then
    expect "$check" "$expected" \
      "$(cd "$out" && VELTO_DISPLAY=none "./$program" "$program.bmp")"
  else
    fail "$check: it did not build"
  fi
}

# use TREE NAME: the tree from a CMake project, a pkg-config project,
# /usr/bin/python3 and the installed Vtex.
use() {
  local tree=$1 name=$2
  local out=$work/$name-use
  mkdir -p "$out"

  # A CMake project: one build folder for every tree, pointed at each in
  # turn.
  if cmake -S "$here/consumer" -B consumer-cmake -G Ninja -DCMAKE_PREFIX_PATH="$tree" \
        -UVelto_DIR -DPython3_EXECUTABLE=/usr/bin/python3 > "$out/cmake.log" 2>&1 &&
     cmake --build consumer-cmake >> "$out/cmake.log" 2>&1; then
    expect "$name: CMake consumer" "$expected_consumer" \
      "$(cd "$out" && "$work/consumer-cmake/consumer" cmake.bmp)"
    expect "$name: CMake consumer of every header" "$expected_libraries" \
      "$(cd "$out" && VELTO_DISPLAY=none "$work/consumer-cmake/libraries")"
  else
    cat "$out/cmake.log" >&2
    fail "$name: the CMake consumer did not build"
  fi

  # A pkg-config project.
  pkg_consumer "$tree" "$out" "$name: pkg-config consumer" consumer "$expected_consumer" \
    velto-vkitc_d velto-vctrlc_d
  pkg_consumer "$tree" "$out" "$name: pkg-config consumer of every header" libraries \
    "$expected_libraries" $libraries_packages
  pkg_consumer "$tree" "$out" "$name: pkg-config consumer of the earlier base library" consumer \
    "$expected_consumer" velto-vkitc
  expect "$name: pkg-config libdir is the folder of each library" \
    "$tree/$lib/1999 $tree/$lib/1999 $tree/$lib/1999 $tree/$lib $tree/$lib" \
    "$(for package in velto-vkitc velto-vhudxc velto-raster velto-vkitc_d velto-win32; do
         PKG_CONFIG_PATH=$tree/$libdir/pkgconfig pkg-config --variable=libdir $package |
           xargs realpath -m; done | tr '\n' ' ' | sed 's/ $//')"

  # Every module, imported by /usr/bin/python3 from the installed folders
  # only.
  local modules=$tree/$pythondir
  expect "$name: later family modules" \
    "Vkitc $version $modules
Vhudxc $version $modules
Vctrlc $version $modules
Console $version $modules" \
    "$(python "$modules" '
import os, Vkitc, Vhudxc, Vctrlc, Console
for m in (Vkitc, Vhudxc, Vctrlc, Console):
    print(m.__name__, m.__version__, os.path.dirname(m.__file__))')"
  expect "$name: earlier family modules" \
    "Vkitc $version $tree/$lib/1999
Vhudxc $version $tree/$lib/1999" \
    "$(python "$tree/$lib/1999" '
import os, Vkitc, Vhudxc
for m in (Vkitc, Vhudxc):
    print(m.__name__, m.__version__, os.path.dirname(m.__file__))')"
  expect "$name: Cartox inside the map editor stand-in" "Cartox $version $modules" \
    "$(python "$modules" "
import ctypes, os
ctypes.CDLL('$tree/$lib/libCarto_d.so', mode=ctypes.RTLD_GLOBAL)
import Cartox
print('Cartox', Cartox.__version__, os.path.dirname(Cartox.__file__))")"
  expect "$name: Vtexxc found, and refused outside the texture tool" \
    "$modules ImportError Vtexxc runs inside the texture tool Vtex: its export _ProcessBitmaps was not found" \
    "$(python "$modules" "
import importlib.util, os
print(os.path.dirname(importlib.util.find_spec('Vtexxc').origin), end=' ')
try:
    import Vtexxc
except ImportError as error:
    print('ImportError', error)")"

  # The installed Vtex, headless, finds its module by itself.
  mkdir -p "$out/vtex"
  printf 'import os, Vtexxc\nprint("Vtexxc", Vtexxc.__version__, os.path.dirname(Vtexxc.__file__))\n' \
    > "$out/vtex/VtexStart.py"
  expect "$name: the installed Vtex runs a start script that imports Vtexxc" \
    "Vtexxc $version $(realpath "$modules") 0" \
    "$(cd "$out/vtex" && env -i PATH=/usr/bin:/bin HOME="$out/vtex" VELTO_DISPLAY=none \
         "$tree/bin/Vtex" > vtex.out 2>&1; status=$?
       python3 -c 'import os, sys
for line in open("vtex.out"):
    if line.startswith("Vtexxc "):
        name, version, folder = line.split()
        print(name, version, os.path.realpath(folder), end=" ")' ; echo $status)"

  # The installed console_host finds the installed modules, as Vtex does.
  expect "$name: the installed console_host imports the installed Vkitc" \
    ">>> import os, Vkitc; print(Vkitc.__version__, os.path.realpath(os.path.dirname(Vkitc.__file__)))
$version $(realpath "$modules")" \
    "$(cd "$out" && echo 'import os, Vkitc; print(Vkitc.__version__, os.path.realpath(os.path.dirname(Vkitc.__file__)))' |
       env -i PATH=/usr/bin:/bin HOME="$out" VELTO_DISPLAY=none "$tree/bin/console_host" |
       tr -d '\r' | tail -2)"

  # The installed max_host names the plug-in it loads, and refuses an empty
  # name.
  expect "$name: max_host --help names the installed plug-in" \
    "Loads the export plug-in PLUGIN (by default $(realpath "$tree/$lib/1999/libVmaxplug.so"))," \
    "$("$tree/bin/max_host" --help | sed -n 2p)"
  expect "$name: max_host refuses an empty plug-in name" \
    "max_host: the plug-in's file name is empty
2" "$("$tree/bin/max_host" "" 2>&1 >/dev/null; echo $?)"

  # The installed sample pack script: executable, writes into the current
  # folder, answers --help.
  local samples=$tree/share/velto/samples
  mkdir -p "$out/pack"
  expect "$name: the installed make_sample_pack.py writes sample.mmp here" \
    "wrote sample.mmp
0 same" \
    "$(cd "$out/pack" && env -i PATH=/usr/bin:/bin "$samples/make_sample_pack.py"; echo -n "$? "
       cmp -s "$out/pack/sample.mmp" "$samples/sample.mmp" && echo same)"
  expect "$name: the installed samples folder holds what was installed only" \
    "make_sample_pack.py sample.mmp textool" "$(ls "$samples" | tr '\n' ' ' | sed 's/ $//')"
  expect "$name: make_sample_pack.py --help" "usage: make_sample_pack.py [OUTPUT]
0" \
    "$("$samples/make_sample_pack.py" --help > "$out/pack/help.out"; status=$?
       head -1 "$out/pack/help.out" | awk '{print $1, $2, $3}'; echo $status)"

  # The HUD demo with the installed modules finds the renderer stand-in that
  # its module loaded.
  expect "$name: the HUD demo draws with the installed libraries" \
    "HUD picture: hud/hud.bmp (320 x 120)
0" \
    "$(cd "$out" && env -i PATH=/usr/bin:/bin PYTHONPATH="$modules" VELTO_DISPLAY=none \
         PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$source/scorer/demo/hud_demo.py" hud \
         > hud.out 2>&1; status=$?; head -1 hud.out; echo $status)"
}

# A private prefix, used where it was installed.
cmake --install "$build" --prefix "$work/prefix" > install.log 2>&1
use "$work/prefix" private

# The same tree moved elsewhere.
mv prefix moved
tree=$work/moved
use "$tree" moved

# Programs only: no test program, benchmark or demo host.
expect "installed programs" "Vtex carto_host console_host log_window_host max_host texpaklist" \
  "$(ls "$tree/bin" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
expect "no test program anywhere" "" \
  "$(find "$tree" -name '*_tests' -o -name '*_bench' -o -name '*demohost*' | sort)"
for f in "$lib/libVkitc_d.so.$version" "$lib/1999/libVkitc.so.$version" \
         "$lib/1999/libVmaxplug.so" "$lib/libVkit.so.$version" "$lib/libvelto_win32.so.$version" \
         "$lib/libCarto_d.so.$version" \
         "$libdir/cmake/Velto/VeltoConfig.cmake" "$libdir/pkgconfig/velto-vkitc_d.pc" \
         include/velto/base/BITMAP24/bitmap24.h include/velto/base/version.h \
         share/velto/samples/textool/VtexStart.py share/velto/samples/sample.mmp; do
  [ -f "$tree/$f" ] || fail "not installed: $f"
done

# The libraries in the project's own folder, nothing of them in LIBDIR.
expect "LIBDIR holds no file of its own" "" \
  "$(find "$tree/$libdir" -mindepth 1 -maxdepth 1 ! -type d -printf '%f\n' | sort)"
expect "LIBDIR's folders" "cmake pkgconfig velto" \
  "$(find "$tree/$libdir" -mindepth 1 -maxdepth 1 -type d ! -name 'python*' -printf '%f\n' |
     LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"

# Versioned libraries: the SONAME carries the major version, with the usual
# links; modules and the plug-in keep their names.
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
libraries=$(cd "$tree/$lib" && find . -name 'lib*.so' ! -name libVmaxplug.so | sed 's|^\./||' | LC_ALL=C sort)
expect "the installed libraries" \
  "1999/libRaster.so 1999/libVhudxc.so 1999/libVkitc.so libCarto_d.so libConsole.so libConsole_d.so libRaster_d.so libVctrlc_d.so libVhudxc_d.so libVkit.so libVkitc_d.so libvelto_dinput.so libvelto_display.so libvelto_maxsdk.so libvelto_win32.so" \
  "$(echo $libraries)"
for library in $libraries; do
  name=$(basename "$library")
  expect "$library: SONAME, links and file" \
    "$name.$major -> $name.$version $name.$major $name.$version" \
    "$(cd "$tree/$lib/$(dirname "$library")" &&
       echo "$(readlink "$name") -> $(readlink "$name.$major") $(soname "$name.$version") $(ls "$name.$version")")"
done
expect "modules and the plug-in keep their names, without SONAME" "" \
  "$(cd "$tree" && for f in "$pythondir"/*.so "$lib"/1999/*.cpython*.so "$lib/1999/libVmaxplug.so"; do
       [ -n "$(soname "$f")" ] && echo "$f"; done)"

# Every program, library, module and the plug-in find the libraries relative
# to their own place.
expect "RPATHs are \$ORIGIN-relative" "" \
  "$(cd "$tree" && find bin "$libdir" -type f \( -perm -u+x -o -name '*.so*' \) | sort |
     while read -r f; do
       path=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
       [ -n "$path" ] || { echo "$f: none"; continue; }
       tr ':' '\n' <<< "$path" | grep -v '^\$ORIGIN' | sed "s|^|$f: |" || true
     done)"

# Public headers only: nothing internal, of the tests, of the model library,
# of the binding runtime or of the MFC stand-in; each compiles on its own; the
# consumer of every header includes each.
headers=$(cd "$tree/include/velto" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expect "no internal, test or undelivered header" "" \
  "$(grep -E '(^|/)(internal\.h|[^/]*_internal\.h|[^/]*_test\.h)$|^(model|base/script|platform/mfc|platform/crt)/' \
       <<< "$headers" || true)"
expect "every header compiles on its own" "" \
  "$(cd "$tree/include/velto" && printf '%s\n' $headers | xargs -P 2 -I{} sh -c \
       'echo "#include \"{}\"" | g++ -std=c++20 -fsyntax-only -I. -x c++ - > /dev/null 2>&1 ||
        echo "{}"' | sort)"
expect "the consumer of every header includes each" "" \
  "$(for h in $headers; do grep -q "^#include \"$h\"" "$here/consumer/libraries.cpp" || echo "$h"; done)"

# pkg-config details: the folders of -I and -L, with the ".." that lead from
# the .pc file to the prefix resolved.
folders() {
  /usr/bin/python3 -c 'import os, sys
print(" ".join(t[:2] + os.path.normpath(t[2:]) if t[:2] in ("-I", "-L") else t
               for t in sys.stdin.read().split()))'
}
export PKG_CONFIG_PATH=$tree/$libdir/pkgconfig
expect "pkg-config: the early base build's definition" \
  "-I$tree/include/velto -DVELTO_EARLY_BUILD" \
  "$(pkg-config --cflags velto-vkit | folders)"
expect "pkg-config: the earlier family's folder" "-L$tree/$lib/1999 -lVkitc" \
  "$(pkg-config --libs velto-vkitc | folders)"
expect "pkg-config: the widget library brings its family and the interpreter" \
  "-L$tree/$lib -lVhudxc_d -lRaster_d -lVkitc_d $(pkg-config --libs python3-embed | folders)" \
  "$(pkg-config --libs velto-vhudxc_d | folders)"
expect "pkg-config: the widget library's headers need the interpreter's" \
  "-I$tree/include/velto $(pkg-config --cflags python3-embed | folders)" \
  "$(pkg-config --cflags velto-vhudxc_d | folders)"
unset PKG_CONFIG_PATH

# The CMake package asks for the interpreter's development files only for
# the libraries that call it, and says so at find_package.
find_velto() {  # find_velto FOLDER COMPONENTS [OPTION...]
  local folder=$1 components=$2
  shift 2
  cmake -S "$here/find" -B "$folder" -DCMAKE_PREFIX_PATH="$tree" -DVELTO_COMPONENTS="$components" \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON "$@" > "$folder.log" 2>&1
}
expect "without the interpreter: the base and input libraries are found" "0" \
  "$(find_velto find-base 'Vkitc_d;Vctrlc_d'; echo $?)"
expect "without the interpreter: the widget library is refused at find_package" "1 1" \
  "$(find_velto find-widgets 'Vkitc_d;Vhudxc_d'; echo -n "$? "
     tr -s ' \n' ' ' < find-widgets.log |
       grep -c 'The Velto libraries Vhudxc_d call the Python [0-9.]* interpreter that the program embeds, but its development files .* were not found')"
expect "without the interpreter: every library asked for, the four that call it named" "1 1" \
  "$(find_velto find-all ''; echo -n "$? "
     tr -s ' \n' ' ' < find-all.log | grep -c 'The Velto libraries Vhudxc_d, Console_d, Vhudxc, Console call')"

# Components are the libraries' names; another is named, with the valid ones.
valid="Vkitc_d, Raster_d, Vhudxc_d, Vctrlc_d, Console_d, Vkitc, Raster, Vhudxc, Vkit, Console, win32, dinput, maxsdk, display, Carto_d"
for case in 'Bogus:Bogus' 'Vkitc_d;vkitc_d:vkitc_d' 'Bogus;Vkitc_d;velto-win32:Bogus, velto-win32'; do
  components=${case%%:*} unknown=${case#*:}
  expect "an unknown component ($components) is named, with the valid ones" "1 1" \
    "$(find_velto find-unknown "$components"; echo -n "$? "
       tr -s ' \n' ' ' < find-unknown.log |
         grep -c -F "The Velto package has no component $unknown. Its components are the libraries, named as their targets without Velto:: (not as their pkg-config files): $valid.")"
done

# The interpreter of the libraries that call it is the version they were
# built against, found where the build found it: another Python found first
# by the project is refused, naming both; another of the same version first
# on PATH is not taken.
built_python=$(/usr/bin/python3 -c 'import sysconfig
print(sysconfig.get_config_var("LIBDIR") + "/" + sysconfig.get_config_var("LDLIBRARY"))')
python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
expect "a project that found Python 3.99 is refused the widget library" "1 1" \
  "$(find_velto find-other 'Vkitc_d;Vhudxc_d' -UCMAKE_DISABLE_FIND_PACKAGE_Python3 \
       -DCMAKE_DISABLE_FIND_PACKAGE_Python3=OFF -DVELTO_OTHER_PYTHON=3.99; echo -n "$? "
     tr -s ' \n' ' ' < find-other.log |
       grep -c -F "The Velto libraries Vhudxc_d were built against Python $python_version ($built_python), but this project found Python 3.99.1 (/opt/python/lib/libpython3.99.so): a program that links them must embed Python $python_version.")"
expect "a project that found Python 3.99 may use the base library" "0" \
  "$(find_velto find-other-base 'Vkitc_d' -DCMAKE_DISABLE_FIND_PACKAGE_Python3=OFF \
       -DVELTO_OTHER_PYTHON=3.99; echo $?)"
mkdir -p other-python/bin other-python/include/python$python_version other-python/lib
for program in python3 python$python_version; do
  ln -sf /usr/bin/python$python_version "other-python/bin/$program"
done
printf '#!/bin/sh\ncase "$1" in --prefix|--exec-prefix) echo %s ;; --includes) echo -I%s ;; *) echo -L%s -lpython%s ;; esac\n' \
  "$work/other-python" "$work/other-python/include/python$python_version" "$work/other-python/lib" \
  "$python_version" > "other-python/bin/python$python_version-config"
chmod +x "other-python/bin/python$python_version-config"
cp "other-python/bin/python$python_version-config" other-python/bin/python3-config
touch "other-python/include/python$python_version/Python.h" \
  "other-python/lib/libpython$python_version.so"
expect "another Python $python_version first on PATH is not taken" \
  "0 $built_python" \
  "$(PATH=$work/other-python/bin:$PATH find_velto find-path 'Vhudxc_d' \
       -DCMAKE_DISABLE_FIND_PACKAGE_Python3=OFF; echo -n "$? "
     sed -n 's/.*Python found: [^ ]* \([^ ]*\) .*/\1/p' find-path.log)"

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

# The system prefix /usr, staged with DESTDIR. The layout is the one chosen
# when the build was configured (its prefix, in the cache): --prefix moves it,
# and the install says so when the prefix's own module folder differs.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
DESTDIR=$work/staged cmake --install "$build" --prefix /usr > install-staged.log 2>&1
expect "staged for /usr: only the prefix" "usr" \
  "$(cd staged && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||')"
expect "staged for /usr: the configured layout, and the install says so" \
  "$([ "$pythondir" = lib/python3/dist-packages ] ||
     echo "Velto: installing into /usr the layout chosen for the prefix $configured at configure time: the scripting modules go to /usr/$pythondir, not to /usr/lib/python3/dist-packages. Configure with -DCMAKE_INSTALL_PREFIX=/usr for that prefix's own layout.")
modules in usr/$pythondir" \
  "$(grep '^Velto: ' install-staged.log | tr -d '\n'; echo
     [ -f "staged/usr/$pythondir/Vkitc$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')" ] &&
       echo "modules in usr/$pythondir")"
expect "staged for /usr: nothing of the libraries in LIBDIR" "" \
  "$(find "staged/usr/$libdir" -mindepth 1 -maxdepth 1 ! -type d -printf '%f\n')"
use "$work/staged/usr" staged

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed tree works"
