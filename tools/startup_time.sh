#!/bin/bash
# Start-up time of the desktop program: runs `tintrack` RUNS times (default 10) with
# TINTRACK_EXIT_AFTER_SHOW=1 and prints the median time from the start of main() until the main
# window is first painted, and the median wall-clock time of the whole process (start to exit).
# The launcher also reports the time from before exec() to the window shown.
# Usage: tools/startup_time.sh [path/to/tintrack] [runs]. Without a display it runs under xvfb-run.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/bin/tintrack}
runs=${2:-10}

if [[ -z "${DISPLAY:-}" && -z "${TINTRACK_UNDER_XVFB:-}" ]]; then
    TINTRACK_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$runs"
fi
[[ -x "$program" ]] || { echo "startup_time: no program at $program" >&2; exit 2; }

# A private home: the runs never touch the user's settings, data or log.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
export TINTRACK_EXIT_AFTER_SHOW=1

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

shown=()
launch=()
wall=()
for ((i = 0; i < runs; ++i)); do
    t0=$(date +%s%N)
    out=$("$program" 2>/dev/null)
    t1=$(date +%s%N)
    ms=$(sed -n 's/^shown_ms //p' <<<"$out")
    [[ -n "$ms" ]] || { echo "startup_time: run $i reported no time" >&2; exit 1; }
    at=$(sed -n 's/^shown_at_ns //p' <<<"$out")
    shown+=("$ms")
    launch+=("$(awk -v a="$t0" -v b="$at" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
    wall+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
done

echo "runs: $runs"
echo "process start to window shown, median ms: $(printf '%s\n' "${launch[@]}" | median)"
echo "main() to window shown, median ms: $(printf '%s\n' "${shown[@]}" | median)"
echo "process start to exit, median ms:  $(printf '%s\n' "${wall[@]}" | median)"
