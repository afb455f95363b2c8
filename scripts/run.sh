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

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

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
  exec ./build/votescape -window
fi

seconds=${1:-45}
out="$PWD/screenshots"
rm -rf "$out"
mkdir -p "$out"
export XDG_DATA_HOME="$out/appdata"

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "No display: running full screen on Xvfb $DISPLAY for $seconds s."
./build/votescape -fullscreen 2>"$out/stderr.txt" &
saver=$!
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
