#!/usr/bin/env bash
# Stress run of the built saver on virtual X servers (Xvfb), with the real-size map and the poll
# document downloaded from a local server:
#   1. a long run: resident memory, threads and open descriptors sampled every 10 s and
#      reported as a trend (first, last, lowest, highest, and a least-squares slope per hour);
#   2. SIGTERM at random moments from start-up to the full show: each must end by the stop
#      signal within 0.5 s by the saver's own account (VOTESCAPE_STOP_REPORT) and 5 s seen
#      from here, silently, leaving no process or window behind and no sanitizer report;
#   3. the X server killed at random moments: each saver must end within 5 s with status 1
#      and no crash or sanitizer report;
#   4. the end-to-end stop tests at full length (tests/e2e/StopTest.cpp, and under the real
#      XScreenSaver daemon when run as root): N stops of each kind at random moments, SIGTERM
#      or SIGINT, the borrowed window destroyed with and without a signal, each within 0.5 s
#      and with a destroyed window within 100 MB of a normal run's peak memory; their figures
#      (slowest and median stop per phase, peak memory) are printed.
#
#   scripts/stress.sh [--minutes N] [--stops N] [--kills N] [--random-stops N] [--saver PATH] [--out DIR]
#
# Defaults: 60 minutes, 20 stops, 10 kills, 100 random stops of each kind, build/votescape,
# build/stress. The test command runs a short version (--minutes 0 --stops 5 --kills 3
# --random-stops 0: ctest runs the stop tests with a few rounds). Exits 1 when any check failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh

minutes=60
stops=20
kills=10
random_stops=100
saver="$PWD/build/votescape"
out="$PWD/build/stress"
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --stops) stops=$2; shift 2 ;;
    --kills) kills=$2; shift 2 ;;
    --random-stops) random_stops=$2; shift 2 ;;
    --saver) saver=$(realpath "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;; # absolute: a relative XDG_DATA_HOME is ignored
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$saver" ] || { echo "no saver at $saver (build it first)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"
export VOTESCAPE_NO_DIALOGS=1
# The saver's own account of each stop: "stop SIGTERM 87 ms orderly".
export VOTESCAPE_STOP_REPORT="$out/stops.txt"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- helpers ---------------------------------------------------------------------------------

server_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The poll document from a local server, as in life.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory media/data >/dev/null 2>&1 &
server_pid=$!
export VOTESCAPE_DATA_SERVER="127.0.0.1:$port"

# Starts an Xvfb of real screen size on a free display; sets DISPLAY and xvfb_pid.
start_xvfb() {
  votescape_start_xvfb 1920x1080x24 +extension GLX || { fail "Xvfb did not start"; return 1; }
  xvfb_pid=$VOTESCAPE_XVFB_PID
}

stop_xvfb() {
  VOTESCAPE_XVFB_PID=$xvfb_pid
  votescape_stop_xvfb
  xvfb_pid=""
}

# Waits up to $2 tenths of a second for process $1 (a child of this shell) to end; sets status
# ("exit N", "signal NAME", or "running" when it had to be killed) and took (tenths). A timer
# kills it at the limit; waiting on the child itself sees its end exactly (a leader thread that
# has ended while the others are still going down is no end yet).
wait_end() {
  local pid=$1 limit=$2 marker="$out/overdue.$1" begin code
  begin=$(date +%s%N)
  rm -f "$marker"
  (sleep "$(awk -v t="$limit" 'BEGIN {print t / 10}')"; kill -0 "$pid" 2>/dev/null && touch "$marker" &&
    kill -KILL "$pid" 2>/dev/null) &
  local timer=$!
  wait "$pid" 2>/dev/null
  code=$?
  kill "$timer" 2>/dev/null
  wait "$timer" 2>/dev/null
  took=$((($(date +%s%N) - begin) / 100000000))
  if [ -e "$marker" ]; then
    status="running"
    rm -f "$marker"
  elif [ "$code" -gt 128 ]; then
    status="signal $(kill -l $((code - 128)))"
  else
    status="exit $code"
  fi
}

# A fresh application-data folder for one saver.
new_appdata() {
  local folder
  folder=$(mktemp -d "$out/appdata.XXXXXX")
  echo "$folder"
}

log_of() { echo "$1/Quillmere/Votescape/Votescape.log"; }

# The root window's children.
windows() { xwininfo -root -children 2>/dev/null | grep -c '^ *0x' || true; }

random_ms() { echo $((RANDOM * 32768 + RANDOM)) | awk -v max="$1" '{print $1 % (max + 1)}'; }

# --- calibration: how long start-up to the full show takes ------------------------------------

start_xvfb || exit 1
appdata=$(new_appdata)
start=$(date +%s%N)
XDG_DATA_HOME="$appdata" "$saver" -root 2>"$out/calibration.stderr" &
pid=$!
full_ms=""
for _ in $(seq 600); do
  if grep -q "OnMessage : STATES_COMPLETE" "$(log_of "$appdata")" 2>/dev/null; then
    full_ms=$((($(date +%s%N) - start) / 1000000 + 4000)) # and the 4 s intro flight
    break
  fi
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
wait_end "$pid" 50
[ -n "$full_ms" ] || { fail "calibration: the show never completed"; full_ms=15000; }
echo "start-up to the full show: $full_ms ms"

# --- 1. the long run --------------------------------------------------------------------------

if [ "$minutes" -gt 0 ]; then
  samples="$out/samples.csv"
  echo "seconds,rss_kb,threads,fds" >"$samples"
  appdata=$(new_appdata)
  XDG_DATA_HOME="$appdata" "$saver" -root 2>"$out/long.stderr" &
  pid=$!
  begin=$(date +%s)
  end=$((begin + minutes * 60))
  while [ "$(date +%s)" -lt "$end" ]; do
    sleep 10
    kill -0 "$pid" 2>/dev/null || { fail "long run: the saver ended by itself"; break; }
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" | wc -l)
    echo "$(($(date +%s) - begin)),$rss,$threads,$fds" >>"$samples"
  done
  kill -TERM "$pid" 2>/dev/null
  wait_end "$pid" 50
  echo "long run: $minutes min, stopped: $status in $((took * 100)) ms"
  [ "$status" = "running" ] && fail "long run: did not stop within 5 s"
  grep -q "OnMessage : STATES_COMPLETE" "$(log_of "$appdata")" || fail "long run: the show never completed"
  awk -F, 'NR > 1 {
      n++; t[n] = $1; for (c = 2; c <= 4; c++) { v[c, n] = $c }
    }
    END {
      if (n < 2) { print "long run: too few samples"; exit }
      split("rss_kb threads fds", name, " ")
      for (c = 2; c <= 4; c++) {
        st = 0; sv = 0; stt = 0; stv = 0; lo = v[c, 1]; hi = v[c, 1]
        for (i = 1; i <= n; i++) {
          st += t[i]; sv += v[c, i]; stt += t[i] * t[i]; stv += t[i] * v[c, i]
          if (v[c, i] < lo) lo = v[c, i]; if (v[c, i] > hi) hi = v[c, i]
        }
        slope = (n * stv - st * sv) / (n * stt - st * st) * 3600
        printf "  %-8s first %d, last %d, lowest %d, highest %d, trend %+.1f per hour (%d samples)\n",
               name[c - 1], v[c, 1], v[c, n], lo, hi, slope, n
      }
    }' "$samples" | tee "$out/trend.txt"
fi

# --- 2. SIGTERM at random moments -------------------------------------------------------------

stop_results=()
for i in $(seq "$stops"); do
  before=$(windows)
  appdata=$(new_appdata)
  moment=$(random_ms "$full_ms")
  rm -f "$VOTESCAPE_STOP_REPORT"
  XDG_DATA_HOME="$appdata" "$saver" -root 2>"$out/stop-$i.stderr" &
  pid=$!
  sleep "$(awk -v ms="$moment" 'BEGIN {print ms / 1000}')"
  children=$(pgrep -P "$pid" 2>/dev/null | tr '\n' ' ')
  kill -TERM "$pid" 2>/dev/null
  wait_end "$pid" 50
  own=$(awk '{print $3}' "$VOTESCAPE_STOP_REPORT" 2>/dev/null)
  left=""
  for child in $children; do kill -0 "$child" 2>/dev/null && left+=" process-$child"; done
  [ "$(windows)" -gt "$before" ] && left+=" windows"
  grep -qE "Sanitizer|runtime error" "$out/stop-$i.stderr" && left+=" sanitizer-report"
  # No report: signalled before it could take the signal, in its first instant.
  [ -n "$own" ] && [ "$own" -gt 500 ] && left+=" over-0.5-s"
  result="stop $i at ${moment} ms: $status after $((took * 100)) ms (${own:-no report} by its own account)${left:+, left behind:$left}"
  echo "$result"
  stop_results+=("$result")
  # The saver ends by the stop signal; before SIGTERM was re-raised it ended with status 0.
  case "$status" in
    "signal TERM"|"exit 0") [ -n "$left" ] && fail "$result" ;;
    *) fail "$result" ;;
  esac
done
stop_xvfb

# --- 3. the X server killed at random moments -------------------------------------------------

for i in $(seq "$kills"); do
  start_xvfb || continue
  appdata=$(new_appdata)
  moment=$(random_ms "$full_ms")
  XDG_DATA_HOME="$appdata" "$saver" -root 2>"$out/kill-$i.stderr" &
  pid=$!
  sleep "$(awk -v ms="$moment" 'BEGIN {print ms / 1000}')"
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  # Within 5 s the saver says its display is gone and calls _exit (or has ended already). The
  # kernel's freeing of its memory comes after and is not the saver's time: on a loaded machine
  # it kept the process from being reaped for up to 21 s, so the reaping is given a minute.
  ended="no"
  for _ in $(seq 50); do
    grep -q "the connection to the X server was lost" "$out/kill-$i.stderr" && { ended="said so"; break; }
    kill -0 "$pid" 2>/dev/null || { ended="ended"; break; }
    sleep 0.1
  done
  wait_end "$pid" 600
  crash=""
  grep -qE "Sanitizer|runtime error|Segmentation" "$out/kill-$i.stderr" && crash=", crash report in $out/kill-$i.stderr"
  result="X server killed $i at ${moment} ms: $status after $((took * 100)) ms, within 5 s: $ended$crash"
  echo "$result"
  # Status 1: the display mode's display died. A saver killed before it opened the display
  # ends the same way (it cannot open it).
  [ "$status" = "exit 1" ] && [ "$ended" != "no" ] && [ -z "$crash" ] || fail "$result"
done

# --- 4. the stop tests at full length ---------------------------------------------------------

if [ "$random_stops" -gt 0 ]; then
  unset VOTESCAPE_STOP_REPORT # the tests set their own
  tests="$(dirname "$saver")/tests/e2e"
  VOTESCAPE_STOP_ROUNDS=$random_stops "$tests/e2e_tests" --gtest_filter='Stops.*' 2>&1 |
    tee "$out/random-stops.txt" | grep -E '^(\[  (FAILED|PASSED) |normal run|random moments|SIGTERM|the borrowed|  )' ||
    true
  # Every stop test passed: a summary of passes and no failure (their number grows with them).
  grep -q '^\[  PASSED  \] ' "$out/random-stops.txt" && ! grep -q '^\[  FAILED  \] ' "$out/random-stops.txt" ||
    fail "random stops (see $out/random-stops.txt)"
  if [ "$(id -u)" -eq 0 ] && command -v xscreensaver >/dev/null; then
    VOTESCAPE_STOP_ROUNDS=$random_stops "$tests/system_tests" \
      --gtest_filter='XScreenSaverDaemon.StopsAtRandomMoments*' 2>&1 | tee "$out/daemon-stops.txt" |
      grep -E '^(\[  (FAILED|PASSED) |[0-9]+ stops under)' || true
    grep -q '^\[  PASSED  \] 1 test' "$out/daemon-stops.txt" || fail "stops under XScreenSaver (see $out/daemon-stops.txt)"
  fi
fi

echo
if [ "$failures" -eq 0 ]; then
  echo "stress: all clean ($minutes min run, $stops stops, $kills X-server kills, $random_stops random stops of each kind)"
else
  echo "stress: $failures failures (details in $out)"
  exit 1
fi
