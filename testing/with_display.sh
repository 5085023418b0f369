#!/usr/bin/env bash
# Runs a command on an X server for display tests:
#   testing/with_display.sh COMMAND [ARGS...]
# The server is the one ./test.sh started (VELTO_TEST_DISPLAY=:N); without it,
# an Xvfb of our own on a free display number (Xvfb picks it: -displayfd),
# with the openbox window manager (close buttons, focus on click), stopped
# when the command ends. No server means failure, never a skipped test.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: with_display.sh COMMAND [ARGS...]" >&2
  exit 2
fi

if [ -n "${VELTO_TEST_DISPLAY:-}" ]; then
  export DISPLAY="$VELTO_TEST_DISPLAY"
  exec "$@"
fi

# shellcheck source=testing/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
if ! velto_start_xvfb; then
  echo "with_display.sh: no X server for the display test (is xvfb installed?)" >&2
  exit 1
fi
trap velto_stop_xvfb EXIT
export DISPLAY="$VELTO_TEST_DISPLAY"
"$@"
