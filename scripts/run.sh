#!/usr/bin/env bash
# Installs what Votescape needs, builds it, and runs the screen saver: in a window of its own
# when there is a display; otherwise full screen on a virtual X server (Xvfb) for a while,
# saving screenshots. The poll document is served from a local HTTP server unless
# VOTESCAPE_DATA_SERVER names one.
#   scripts/run.sh [seconds]      (seconds: how long the headless run lasts, default 45)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
votescape_install_packages

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target votescape

source scripts/xvfb.sh

# Everything started here ends with the script, however it ends: the saver closed, a stop by
# Ctrl-C or SIGTERM, or a failure.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  votescape_stop_xvfb
}
trap cleanup EXIT
# A stop ends the wait below at once; the exit then runs the clean-up.
trap 'exit 130' INT
trap 'exit 143' TERM

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

if [ -z "${VOTESCAPE_DATA_SERVER:-}" ]; then
  port=$(free_port)
  python3 -m http.server "$port" --bind 127.0.0.1 --directory media/data >/dev/null 2>&1 &
  pids+=($!)
  export VOTESCAPE_DATA_SERVER="127.0.0.1:$port"
  echo "Serving the poll document at http://$VOTESCAPE_DATA_SERVER/Votescape.xml"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "Running in a window; close it, or press q or Escape, to stop."
  ./build/votescape -window &
  saver=$!
  pids+=("$saver")
  status=0
  wait "$saver" || status=$?
  exit "$status"
fi

seconds=${1:-45}
out="$PWD/screenshots"
rm -rf "$out"
mkdir -p "$out"
export XDG_DATA_HOME="$out/appdata"

votescape_start_xvfb 1280x720x24 || { echo "Xvfb did not start" >&2; exit 1; }

echo "No display: running full screen on Xvfb $DISPLAY for $seconds s."
./build/votescape -fullscreen 2>"$out/stderr.txt" &
saver=$!
pids+=("$saver")
shots=0
for ((t = 3; t <= seconds; t += 3)); do
  sleep 3
  kill -0 "$saver" 2>/dev/null || break
  shots=$((shots + 1))
  import -display "$DISPLAY" -window root "$out/$(printf 'shot-%03ds.png' "$t")" 2>/dev/null || true
done
stopped=0
kill -TERM "$saver" 2>/dev/null && stopped=1
status=0
wait "$saver" || status=$?

# Stopped by our SIGTERM, the saver ends by that signal (128 + 15), as XScreenSaver expects.
if [ $stopped = 1 ] && [ $status = 143 ]; then
  echo "Saver stopped after $seconds s."
  status=0
else
  echo "Saver exited by itself with status $status (see $out/stderr.txt)."
fi
echo "Screenshots ($shots): $out"
echo "Log: $XDG_DATA_HOME/Quillmere/Votescape/Votescape.log"
exit "$status"
