#!/usr/bin/env bash
# Runs Runwright under a virtual display on examples/receptor_ligand.sdc,
# answers its start-up dialogs, optionally picks the left cell and keeps a
# time trace of its four complexes updated, starts "Simulate For X Seconds"
# for 900 s, and prints the processor time and the bytes written per GUI step
# over steps 1-100, 401-500 and 801-900 (read from /proc at each new tracking
# record; the bytes include the traffic to the X server).
#
#   bench/runwright_step_probe.sh [runwright] [plain|trace]
#
# The clicks are placed for the windows as Runwright lays them out on an
# Xvfb screen of 1280x1024 without a window manager. Needs xdotool and
# imagemagick (./dev deps); leaves its files and a last screenshot in a
# fresh folder that it names.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(readlink -f "${1:-$here/build/tesSimulator/runwright}")
mode=${2:-plain}
work=$(mktemp -d /tmp/runwright-step-probe-XXXXXX)
cp "$here"/examples/receptor_ligand.sdc "$here"/examples/receptor_ligand.dbf "$here"/examples/two_cells.geo "$work"/
mkdir "$work/home"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 2

(cd "$work" && HOME=$work/home exec "$program" >"$work/runwright.log" 2>&1) &
pid=$!
sleep 6
xdotool type --delay 20 "$work/receptor_ligand.sdc"; xdotool key Return; sleep 6
xdotool mousemove 629 699 click 1; sleep 4   # initial conditions: Ok
xdotool mousemove 630 688 click 1; sleep 4   # cell-shape terms: Ok
xdotool key Escape; sleep 8                  # no save of the description
if [ "$mode" = trace ]; then
  xdotool mousemove 110 240 keydown shift click 1 keyup shift; sleep 2   # the left cell
  xdotool windowraise "$(xdotool search --name 'Time Trace Window' | head -1)"; sleep 1
  xdotool mousemove 26 203 click 1; sleep 1                              # "L"
  xdotool mousemove 326 253 keydown shift click 1 keyup shift; sleep 1   # to "R u"
  xdotool mousemove 399 116 click 1; sleep 1                             # "Graph ALL selected Items"
  xdotool mousemove 367 146 click 1; sleep 1                             # "Keep Window Updated"
fi

samples=$work/samples.txt
tracking=$(ls -l /proc/$pid/fd | grep -o '/tmp/tessura-tracking-[^ ]*' | head -1)
[ -n "$tracking" ] || tracking=$(ls -td /tmp/tessura-tracking-*/* | head -1)
xdotool mousemove 593 509 click 1; sleep 2   # "Simulate For X Seconds"
xdotool type "900"; xdotool key Return
last=-1
while kill -0 "$pid" 2>/dev/null && [ "$last" != 901 ]; do
  # The record count is the sixth word of the tracking file.
  count=$(head -c 64 "$tracking" 2>/dev/null | head -1 | awk '{print $6}')
  if [ -n "$count" ] && [ "$count" != "$last" ]; then
    read -r -a stat </proc/$pid/stat
    echo "$count $((stat[13] + stat[14])) $(awk '/^wchar/{print $2}' /proc/$pid/io)" >>"$samples"
    last=$count
  fi
  sleep 0.02
done
import -window root "$work/last_step.png"
kill "$pid"
echo "runwright_step_probe: $mode, $program, files in $work"
awk -v hz="$(getconf CLK_TCK)" '{n[++k]=$1; cpu[k]=$2; w[k]=$3}
function at(r,   i) { for (i = 1; i <= k; i++) if (n[i] >= r) return i; return 0 }
END {
  split("1 101 401 501 801 901", edge, " ")
  for (p = 1; p <= 5; p += 2) {
    i = at(edge[p]); j = at(edge[p + 1])
    if (i && j && n[j] > n[i])
      printf "  records %d-%d: %.4f s processor, %.0f bytes written per step\n", n[i], n[j],
             (cpu[j] - cpu[i]) / hz / (n[j] - n[i]), (w[j] - w[i]) / (n[j] - n[i])
  }
}' "$samples"
