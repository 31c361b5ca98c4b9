#!/usr/bin/env bash
# tvk built for Windows, run under Wine, gives byte for byte what the Linux build gives: the
# same standard output, standard error, exit status and output files, on the same inputs
# (random pictures and maps, made afresh each run in a folder of the run's own under
# PARENT_FOLDER: removed when the two agree, kept for a look when they differ).
#
#   same_as_linux.sh LINUX_TVK WINDOWS_TVK_EXE WINE_RUN PARENT_FOLDER
#
# PNG pictures of every colour type come from tests/data/png, keyboard layouts from
# tests/data/layouts.
set -euo pipefail
linux_tvk=$1 windows_tvk=$2 wine_run=$3
pngs=$(cd "$(dirname "$0")/../data/png" && pwd)
layouts=$(cd "$(dirname "$0")/../data/layouts" && pwd)

mkdir -p "$4"
scratch=$(mktemp -d "$4/same-as-linux-XXXXXX")
mkdir "$scratch/in"
cd "$scratch/in"

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
# bmp WIDTH HEIGHT BITS: a bottom-up BMP with random pixels (and a random colour table).
bmp() {
    local width=$1 height=$2 bits=$3
    local row=$(((width * bits / 8 + 3) / 4 * 4)) table=0
    [ "$bits" -eq 8 ] && table=1024
    printf BM
    le32 $((54 + table + row * height)); le32 0; le32 $((54 + table))
    le32 40; le32 "$width"; le32 "$height"; le16 1; le16 "$bits"; le32 0
    le32 $((row * height)); le32 2835; le32 2835; le32 0; le32 0
    head -c $((table + row * height)) /dev/urandom
}
bmp 320 120 24 >full.bmp
bmp 320 37 8 >palette.bmp
bmp 320 130 24 >tall.bmp
bmp 321 10 24 >wide.bmp
head -c 38400 /dev/urandom >random.map
# A map with a few whole keys, as the editor makes them.
{
    head -c 3200 /dev/zero
    for _ in $(seq 20); do printf '\x1e%.0s' $(seq 40); printf '\x00%.0s' $(seq 280); done
    head -c $((38400 - 3200 - 20 * 320)) /dev/zero
} >keys.map

# The toolbars, the PNG picture and the zone files that the commands read, made once, so that
# both builds read the same bytes.
"$linux_tvk" build full.bmp -m keys.map -o full-in.tvk
"$linux_tvk" build palette.bmp -m random.map -o palette-in.tvk
"$linux_tvk" preview full-in.tvk --scale 1 -o full.png
"$linux_tvk" zones random.map --json >random.json
cp "$pngs"/*.png .
cat >hand.json <<'JSON'
[
  {"x": 0, "y": 0, "w": 40, "h": 20, "code": 30, "locked": true},
  {"x": 300, "y": 100, "w": 50, "h": 50, "code": 1},
  {"x": -5, "y": 10, "w": 20, "h": 3, "code": 127, "locked": false}
]
JSON
printf '[{"x": 1, "y": 2, "w": 3}' >broken.json
cp "$layouts"/*.json .
printf '[["A", {"r": 10}, "B"]]' >rotated.json
printf '[["A", "KBD_LAST"]]' >placeholder.json
printf '[[{"zz": 1, "c": "#3050a0", "t": "#ffff00"}, "Esc", {"d": true}, "", {"g": true}, "Q"]]' \
    >marked.json
# An outline font where the system has one (fonts-liberation, which the editor needs).
outline=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
if [ -f "$outline" ]; then cp "$outline" outline.ttf; fi

# Each command with the exit status it must have, so that two builds failing alike do not pass.
commands=(
    "0 keys"
    "0 build full.bmp -m keys.map -o full.tvk"
    "0 build palette.bmp -m random.map -o palette.tvk"
    "0 build tall.bmp -o tall.tvk"
    "0 build wide.bmp -o wide.tvk"
    "0 build full.bmp -m keys.map -o -"
    "0 extract full-in.tvk -p back.bmp -m back.map"
    "0 extract palette-in.tvk -m - -p back.bmp"
    "1 extract missing.tvk -p back.bmp"
    "0 info full-in.tvk"
    "0 preview full-in.tvk -o preview.png"
    "2 build full.bmp -o full.bmp"
    # PNG pictures and JSON zone files.
    "0 build full.png -m keys.map -o from-png.tvk"
    "0 preview full.png -o full-preview.png"
    "0 zones full-in.tvk --json"
    "0 paint random.json -o painted.map"
    "0 paint hand.json -m keys.map -o -"
    "1 paint broken.json -o broken.map"
)
for png in "$pngs"/*.png; do
    commands+=("0 convert $(basename "$png") -o converted.bmp")
done
# Keyboard layouts: the toolbar, the picture, the map and the zones, drawn with the misc-fixed
# fonts that go with each build.
for json in "$layouts"/*.json; do
    name=$(basename "$json" .json)
    commands+=("0 layout $name.json -o $name.tvk --picture $name.bmp --map $name.map --zones $name.zones")
done
commands+=(
    "0 layout ansi-104.json --height 60 --lock-modifiers --picture - --zones ansi-104.zones"
    "0 layout marked.json --height 30 -o marked.tvk --zones -"
    "0 layout rotated.json -o rotated.tvk --zones rotated.zones"
    "1 layout placeholder.json -o placeholder.tvk"
    "1 layout ansi-104.json --font missing.ttf -o missing.tvk"
)
if [ -f outline.ttf ]; then
    commands+=("0 layout iso-105.json --font outline.ttf -o outline.tvk --picture outline.bmp")
fi

# run SYSTEM: every command in a copy of the inputs, what it printed and made kept beside it.
run() {
    local system=$1 tvk=() i=0
    if [ "$system" = windows ]; then tvk=("$wine_run" "$windows_tvk"); else tvk=("$linux_tvk"); fi
    mkdir -p "$scratch/$system"
    for entry in "${commands[@]}"; do
        local here="$scratch/$system/$i"
        cp -r "$scratch/in" "$here"
        # shellcheck disable=SC2086 # the words of the command
        (cd "$here" && set +e && "${tvk[@]}" ${entry#* } >.stdout 2>.stderr; echo $? >.status)
        # The system's words for a failure are its own on each system (strerror, FormatMessageW).
        sed -i -E 's/(: cannot (open|create|read|write)): .*$/\1: REASON/' "$here/.stderr"
        i=$((i + 1))
    done
}
run linux
run windows

failed=0
for i in "${!commands[@]}"; do
    entry=${commands[$i]}
    status=$(cat "$scratch/linux/$i/.status")
    if [ "$status" != "${entry%% *}" ]; then
        echo "tvk ${entry#* }: exit status $status on Linux, not ${entry%% *}" >&2
        failed=1
    fi
    if ! diff -r "$scratch/linux/$i" "$scratch/windows/$i" >/dev/null; then
        echo "tvk ${entry#* }: the Windows build differs from the Linux build" >&2
        diff -r "$scratch/linux/$i" "$scratch/windows/$i" | head -5 >&2 || true
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "inputs and outputs of both runs: $scratch" >&2
    exit 1
fi
cd /
rm -rf "$scratch"
echo "${#commands[@]} commands: the same bytes on Linux and on Windows"
