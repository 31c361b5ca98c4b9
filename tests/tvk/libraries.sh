#!/usr/bin/env bash
# Which of libspng, zlib and FreeType each tvk command loads, as the system's loader reports them
# (LD_DEBUG=libs): a command that reads and writes only BMP pictures and key files loads none,
# one that reads a PNG loads libspng (which brings zlib), one that writes a PNG loads zlib, and
# tvk layout loads FreeType. tvk links none of the three and loads each when a command first
# needs it (tools/tvk/ondemand/ondemand.h); a library a command loads that it does not need, or
# one that tvk links again, fails the test.
#
#   libraries.sh TVK LAYOUT.json
set -euo pipefail
tvk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
board=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tvk-libraries.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

fail() { echo "libraries.sh: $*" >&2; exit 1; }

needed=$(LC_ALL=C readelf -d "$tvk" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
case "$needed" in
*spng* | *libz.* | *freetype*) fail "tvk links $needed" ;;
esac

# The libraries among the three that `tvk ARGS...` loads, by name, as one line; the command must
# exit with STATUS. Its output is left in out.
loaded() { # STATUS ARGS...
    local want=$1 status=0
    shift
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/loader" "$tvk" "$@" >"$scratch/out" 2>"$scratch/err" \
        || status=$?
    [ "$status" -eq "$want" ] || { cat "$scratch/err" >&2; fail "tvk $* exited $status"; }
    cat "$scratch"/loader.* | sed -n 's/.*calling init: .*\/\(lib[a-z0-9]*\)\.so.*/\1/p' \
        | grep -E '^lib(spng|z|freetype)$' | sort | tr '\n' ' ' || true
    rm -f "$scratch"/loader.*
}

expect() { # WANTED ARGS...
    local want=$1 got
    shift
    got=$(loaded "${status:-0}" "$@")
    [ "$got" = "$want" ] || fail "tvk $* loads [${got% }], not [${want% }]"
    echo "tvk $*: [${got% }]"
}

{ printf '\x78\x00\x00\x00'; head -c 115200 /dev/urandom; } >toolbar.tvk
expect "" extract toolbar.tvk -p picture.bmp -m keys.map
expect "" build picture.bmp -m keys.map -o out.tvk
expect "" --version
expect "" info out.tvk
status=1 expect "" check keys.map # a map of noise has errors
expect "" zones keys.map
mv out keys.zones
expect "" paint keys.zones -o painted.map
expect "libz " preview out.tvk -o preview.png
expect "libspng libz " build preview.png -o from-png.tvk
expect "libspng libz " convert preview.png -o back.bmp
expect "libfreetype libz " layout "$board" --picture board.bmp --map board.map
expect "" detect board.bmp -o detected.zones
