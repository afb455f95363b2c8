# The scripts' one way to start a virtual X server: Xvfb picks a free display number itself
# and writes it on a descriptor once it accepts connections (-displayfd), so there is no
# guessing of numbers and no polling. Sourced by run.sh, stress.sh and test.sh.

# votescape_start_xvfb SCREEN [Xvfb arguments...]: starts Xvfb with one screen of SCREEN
# (WxHxDEPTH), no TCP; sets and exports DISPLAY, sets VOTESCAPE_XVFB_PID. Returns 1 when the
# server did not come up within 20 s.
votescape_start_xvfb() {
  local screen=$1
  shift
  local fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/votescape-displayfd.XXXXXX")
  mkfifo "$fifo" || return 1
  # -noreset: otherwise the server resets when its last client goes.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$fifo" >/dev/null 2>&1 &
  VOTESCAPE_XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    votescape_stop_xvfb
    return 1
  fi
  export DISPLAY=":$number"
}

# votescape_stop_xvfb: ends the server votescape_start_xvfb started, if it runs.
votescape_stop_xvfb() {
  if [ -n "${VOTESCAPE_XVFB_PID:-}" ]; then
    kill "$VOTESCAPE_XVFB_PID" 2>/dev/null
    wait "$VOTESCAPE_XVFB_PID" 2>/dev/null
  fi
  VOTESCAPE_XVFB_PID=""
  return 0
}

# votescape_with_xvfb SCREEN COMMAND...: runs the command on a server of its own, which ends
# with it; the command's status.
votescape_with_xvfb() {
  local screen=$1
  shift
  (
    trap votescape_stop_xvfb EXIT
    votescape_start_xvfb "$screen" || { echo "Xvfb did not start" >&2; exit 1; }
    "$@"
  )
}
