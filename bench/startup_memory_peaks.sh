#!/usr/bin/env bash
# The memory a program takes with its windows shown, for the start-up
# allowances in docs/limits.md: starts the command, reads its
# /proc/<pid>/status every 10 ms until it ends, and prints the values as the
# first read and their peaks, in MB (10^6 bytes):
#   start data/size/rss/anon  peak data/size/rss/anon  growth data/size/rss/anon  threads
# where anon is the anonymous and shared memory (RssAnon + RssShmem), what a
# container's memory limit counts.
# Run it under a display (xvfb-run -a) and, for fewer cores, under taskset:
#   xvfb-run -a taskset -c 0 bench/startup_memory_peaks.sh build/.../runwright_probe
# The command must end by itself (the probe's timed close) or be ended by the
# caller (kill the printed pid); the peaks are printed when it has ended.
# The program's standard output goes to $PEAKS_OUTPUT (default: nowhere):
# the Runwright probe writes there what it held as main began
# (TES_PROBE_DATA=1), which the first read here, taken as the libraries
# are still being loaded, cannot give.
set -uo pipefail
"$@" >"${PEAKS_OUTPUT:-/dev/null}" 2>&1 &
pid=$!
echo "pid $pid" >&2
first="" peakData=0 peakSize=0 peakRss=0 peakAnon=0 peakThreads=0
while kill -0 "$pid" 2>/dev/null; do
  status=$(cat "/proc/$pid/status" 2>/dev/null) || break
  data=$(awk '/^VmData:/{print $2}' <<<"$status")
  size=$(awk '/^VmSize:/{print $2}' <<<"$status")
  rss=$(awk '/^VmRSS:/{print $2}' <<<"$status")
  anon=$(awk '/^RssAnon:|^RssShmem:/{sum += $2} END {print sum + 0}' <<<"$status")
  threads=$(awk '/^Threads:/{print $2}' <<<"$status")
  [ -z "$data" ] && break
  [ -z "$first" ] && first="$data $size $rss $anon"
  ((data > peakData)) && peakData=$data
  ((size > peakSize)) && peakSize=$size
  ((rss > peakRss)) && peakRss=$rss
  ((anon > peakAnon)) && peakAnon=$anon
  ((threads > peakThreads)) && peakThreads=$threads
  sleep 0.01
done
wait "$pid"
read -r startData startSize startRss startAnon <<<"$first"
mb() { echo $(( $1 * 1024 / 1000000 )); }
echo "start $(mb "$startData")/$(mb "$startSize")/$(mb "$startRss")/$(mb "$startAnon")" \
  "peak $(mb $peakData)/$(mb $peakSize)/$(mb $peakRss)/$(mb $peakAnon)" \
  "growth $(mb $((peakData - startData)))/$(mb $((peakSize - startSize)))/$(mb $((peakRss - startRss)))/$(mb $((peakAnon - startAnon)))" \
  "threads $peakThreads"
