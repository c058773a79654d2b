#!/bin/sh
# tools/screenshots.sh OUTDIR [FILE]: builds the program, then writes one PNG per view of the
# view registry to OUTDIR, showing FILE (default: the demo data set) under a virtual X server; then
# the main window with each view (window_*.png) and each dialog of the commands (dialog_*.png).
# The Russian interface goes to OUTDIR, the English one to OUTDIR/en.
# BUILD_DIR chooses the build folder (default build-screenshots, a release build).
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: tools/screenshots.sh OUTDIR [FILE]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-screenshots}
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTRACK_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tintrack-screenshots tintrack_data tintrack_demo_data >/dev/null
file=${2:-$build/bin/demo/demo.cxf}
# A private home, so that no settings or data of the user are read or written.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
cd "$build/bin"
# Both interface languages: Russian into OUTDIR, English into OUTDIR/en. Each starts as a first
# start (nothing stored in the private home), so the locale chooses the language.
for lang in ru en; do
    if [ "$lang" = ru ]; then dir=$out; locale=ru_RU.UTF-8; else dir=$out/en; locale=en_GB.UTF-8; fi
    mkdir -p "$dir"
    rm -rf "$home/config" "$home/data"
    for mode in "" --window; do
        HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
            LC_ALL= LC_MESSAGES=$locale \
            xvfb-run -a -s "-screen 0 1280x1024x24" ./tintrack-screenshots $mode "$file" "$dir"
    done
done
