#!/bin/sh
# tools/golden_outputs.sh OUTDIR [FILE...]: converts the demo data and every file of
# ../shared/data/exchange (or the FILEs given) to CxF 2, CxF 3, QTX, CSV and CGATS with
# tintrack-cli, at a fixed file time (SOURCE_DATE_EPOCH), into OUTDIR, and writes
# OUTDIR/SHA256SUMS. Two runs of different builds on the same input compare with
#   diff OUTDIR_BEFORE/SHA256SUMS OUTDIR_AFTER/SHA256SUMS
# which shows whether a change to the program's insides changed any byte it writes.
# BUILD_DIR chooses the build (default build); the CLI's messages go to OUTDIR/*.log.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: tools/golden_outputs.sh OUTDIR [FILE...]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cli=$build/bin/tintrack-cli
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
out=$1
shift
mkdir -p "$out"
if [ $# -eq 0 ]; then
    set -- "$build/bin/demo/demo.cxf"
    for f in "$root/../shared/data/exchange"/*; do
        case "$f" in *.md) ;; *) [ -f "$f" ] && set -- "$@" "$f" ;; esac
    done
fi
# A private home: no settings of the user change what is written.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=1700000000
for f in "$@"; do
    stem=$(basename "$f" | tr ' ' '_')
    for target in cxf2.cxf cxf3.cxf qtx csv ti3; do
        option=
        [ "$target" = cxf3.cxf ] && option=--cxf3
        dest="$out/$stem.$target"
        "$cli" convert "$f" "$dest" $option >>"$out/$stem.log" 2>&1 || echo "exit $? for $target" >>"$out/$stem.log"
    done
done
(cd "$out" && sha256sum -- * | grep -v -e ' SHA256SUMS$' -e '\.log$' > SHA256SUMS)
wc -l < "$out/SHA256SUMS"
