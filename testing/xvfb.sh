# Sourced by ./test.sh, testing/with_display.sh and scripts/screenshots.sh:
# starts and stops an Xvfb server on a free display number, with openbox as
# its window manager when it is installed.
#   velto_start_xvfb   sets VELTO_TEST_DISPLAY=:N; fails when no server started
#   velto_stop_xvfb    stops what velto_start_xvfb started
VELTO_XVFB_PID=""
VELTO_WM_PID=""

velto_start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || return 1
  local fifo number
  fifo=$(mktemp -u /tmp/velto-xvfb.XXXXXX)
  mkfifo "$fifo" || return 1
  # Xvfb writes the display number it took to fd 3 once it is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  VELTO_XVFB_PID=$!
  number=""
  read -r -t 30 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    kill "$VELTO_XVFB_PID" 2>/dev/null
    VELTO_XVFB_PID=""
    return 1
  fi
  export VELTO_TEST_DISPLAY=":$number"
  if command -v openbox >/dev/null 2>&1; then
    DISPLAY="$VELTO_TEST_DISPLAY" openbox --sm-disable >/dev/null 2>&1 &
    VELTO_WM_PID=$!
    # The window manager is ready once it says what it supports (activating
    # a window among it); a loaded machine may take seconds.
    for _ in $(seq 1 400); do
      DISPLAY="$VELTO_TEST_DISPLAY" xprop -root _NET_SUPPORTED 2>/dev/null \
        | grep -q '_NET_ACTIVE_WINDOW' && break
      sleep 0.05
    done
  fi
  return 0
}

velto_stop_xvfb() {
  [ -n "$VELTO_WM_PID" ] && kill "$VELTO_WM_PID" 2>/dev/null
  [ -n "$VELTO_XVFB_PID" ] && kill "$VELTO_XVFB_PID" 2>/dev/null
  [ -n "$VELTO_WM_PID" ] && wait "$VELTO_WM_PID" 2>/dev/null
  [ -n "$VELTO_XVFB_PID" ] && wait "$VELTO_XVFB_PID" 2>/dev/null
  VELTO_WM_PID=""
  VELTO_XVFB_PID=""
  return 0
}
