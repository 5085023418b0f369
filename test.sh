#!/usr/bin/env bash
# Builds and runs every test: the default preset, the AddressSanitizer +
# UndefinedBehaviorSanitizer preset, and a short bounded run of every fuzz
# target over its seed corpus. Exits non-zero when anything fails. The default
# preset's tests include install_test, which installs that build (no second
# build) into a scratch prefix and uses the installed tree from a CMake
# project, a pkg-config project and /usr/bin/python3.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

jobs=$(nproc)
failed=()

# The display tests (CTest label "display") run on one Xvfb server started
# here on a free display number and stopped at the end; without it they fail.
source testing/xvfb.sh
if velto_start_xvfb; then
  trap velto_stop_xvfb EXIT
  echo "=== display tests on $VELTO_TEST_DISPLAY"
else
  echo "=== no Xvfb server: the display tests will fail"
  failed+=("start Xvfb")
fi
step() {  # step NAME COMMAND...
  echo "=== $1"
  shift
  "$@" || failed+=("$*")
}

for preset in default asan fuzz; do
  step "configure $preset" cmake --preset "$preset" -DPython3_EXECUTABLE=/usr/bin/python3 --log-level=WARNING
  step "build $preset" cmake --build --preset "$preset" -j "$jobs"
done
step "test default" ctest --preset default -j "$jobs"
step "test asan" ctest --preset asan -j "$jobs"
step "fuzz smoke run" ctest --test-dir build/fuzz -j "$jobs" --output-on-failure
# ThreadSanitizer: only the threaded tests are built and run (the texture
# tool's, the window system's and the C runtime's), in parallel.
step "configure tsan" cmake --preset tsan -DPython3_EXECUTABLE=/usr/bin/python3 --log-level=WARNING
step "build tsan" cmake --build --preset tsan -j "$jobs"
step "test tsan" ctest --preset tsan -j "$jobs"

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all presets passed"
