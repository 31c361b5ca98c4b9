#!/bin/sh
# The Windows editor under Wine, with the `windows` platform plugin on a private Xvfb, driven
# from outside as a user drives it: pointer and keys through XTest (xdotool). It loads a
# picture through Load Bitmap's dialog, drags the selection, clicks an arrow button outside
# and inside its diamond, picks a key and the lock, renders, saves the map and the toolbar
# through their dialogs, and compares both files byte for byte with what the Linux tvk, built
# on the same key map library, writes for the same picture and the same rectangle. Then the
# warnings for a 640 x 130 picture, the error for a broken one, the fixed window size and a
# clean exit on Alt+F4.
#
#   editor_under_wine.sh EDITOR.exe WINE_RUN HOST_TVK WORK_ROOT [SCREENSHOT.png]
#
# A Windows cross build cannot build a Linux helper with its compiler, so the driver is this
# POSIX script around xdotool, xprop, xwininfo and the Linux tvk that scripts/test-windows
# builds beside the Windows build. WORK_ROOT gets a folder of this run's own.
set -eu
editor=$1
wine_run=$2
tvk=$3
root=$4
screenshot=${5:-}

mkdir -p "$root"
work=$(mktemp -d "$root/run.XXXXXX")
log=$work/editor.log
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A Wine prefix of this run's own, copied from the build's, so that its Wine server talks to
# this run's display only.
prefix=$work/wine
# shellcheck disable=SC2016 # the line of wine-run as written
base_prefix=$(sed -n 's/^WINEPREFIX="${TOVRIK_WINE_PREFIX:-\(.*\)}"$/\1/p' "$wine_run")
if [ -f "$base_prefix/system.reg" ]; then
    cp -a "$base_prefix" "$prefix"
fi
wine=$(sed -n "s/^wine='\(.*\)'$/\1/p" "$wine_run")
wineserver=$(dirname "$wine")/wineserver

xvfb_pid=
editor_pid=
# Ends what this run started: the editor, the prefix's Wine server, Xvfb. A run that passed
# leaves nothing behind; one that failed keeps its folder and shows the editor's output.
cleanup() {
    status=$?
    set +e
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
    WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ $status -eq 0 ]; then
        rm -rf "$work"
    else
        [ -f "$log" ] && sed 's/^/editor: /' "$log" >&2
        echo "kept: $work" >&2
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a display nobody holds and writes its number once it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1))
    [ $i -gt 200 ] && fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# Waits for a window of the title, other than the window $2 if given, and prints its id; fails
# after about 60 seconds.
await_window() {
    i=0
    while :; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-none}" |
            tail -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        i=$((i + 1))
        [ $i -gt 600 ] && return 1
        sleep 0.1
    done
}
# Waits until no window of the title shows.
await_gone() {
    i=0
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 300 ] && return 1
        sleep 0.1
    done
}
# Waits until the window of the id no longer shows.
await_closed() {
    i=0
    while xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; do
        i=$((i + 1))
        [ $i -gt 300 ] && return 1
        sleep 0.1
    done
}
# Clicks at X Y in the main window's client area.
click() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.3
}
# Types a full Windows file name into the focused file dialog of the title and confirms it.
choose_file() {
    dialog=$(await_window "$1") || fail "no dialog \"$1\""
    sleep 0.5
    # The name field has the focus; what it holds is replaced.
    xdotool key --window "$dialog" ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    await_gone "$1" || fail "the dialog \"$1\" stayed open"
    sleep 0.3
}
windows_name() {
    # shellcheck disable=SC1003 # a backslash, not an escaped quote
    printf 'Z:%s' "$1" | tr / '\\'
}

# The byte of the value $1, and the 32-bit little-endian value $1.
byte() {
    # shellcheck disable=SC2059 # the format is the byte's own octal escape
    printf "\\$(printf %03o $(($1 & 255)))"
}
le32() {
    byte "$1"
    byte $(($1 >> 8))
    byte $(($1 >> 16))
    byte $(($1 >> 24))
}

# Pictures of the test's own: 24-bit BMPs of stripes and a gradient, and a broken one.
bmp() {
    w=$1 h=$2 out=$3
    row=$(((w * 3 + 3) / 4 * 4))
    size=$((54 + row * h))
    {
        printf 'BM'
        le32 $size
        le32 0
        le32 54
        le32 40
        le32 "$w"
        le32 "$h"
        printf '\001\000\030\000'
        le32 0
        le32 $((row * h))
        le32 2835
        le32 2835
        le32 0
        le32 0
    } >"$out"
    awk -v w="$w" -v h="$h" -v pad=$((row - w * 3)) 'BEGIN {
        for (y = 0; y < h; y++) {
            line = ""
            for (x = 0; x < w; x++)
                line = line sprintf("%c%c%c", (x * 7 + y) % 251 + 1, (y * 5) % 253 + 1,
                                    (int(x / 16) % 2) ? 200 : 40)
            for (p = 0; p < pad; p++)
                line = line sprintf("%c", 1)
            printf "%s", line
        }
    }' >>"$out"
    [ "$(wc -c <"$out")" -eq $size ] || fail "the picture $out is $(wc -c <"$out") bytes, not $size"
}
export LC_ALL=C
bmp 320 120 "$work/toolbar.bmp"
bmp 640 130 "$work/wide.bmp"
printf 'BM\066\000\000\000not a picture at all' >"$work/broken.bmp"

main_title='Tovrik Port KBD Toolbar Editor'
box_title='Tovrik Toolbar Editor'
# Wine hands the program WINEQT_QPA_PLATFORM as QT_QPA_PLATFORM.
TOVRIK_WINE_PREFIX=$prefix TOVRIK_WINE_DISPLAY=$DISPLAY WINEQT_QPA_PLATFORM=windows \
    "$wine_run" "$editor" >"$log" 2>&1 &
editor_pid=$!
main=$(await_window "$main_title") || fail "no window \"$main_title\""
sleep 1

# The window cannot be resized: Wine tells a window manager its smallest and largest size,
# both the window's own, and offers no resizing among the window's functions (Motif hints).
# With no window manager running, nothing would hold the X window to them.
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
min=$(echo "$hints" | sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p')
max=$(echo "$hints" | sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p')
if [ "$min" != "636 by 285" ] || [ "$max" != "636 by 285" ]; then
    fail "the window can be resized: $hints"
fi
motif=$(xprop -id "$main" _MOTIF_WM_HINTS |
    sed -n 's/.* = \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
# shellcheck disable=SC2086 # the flags and the functions, split
set -- $motif
# Functions given (flag 1), neither all (1) nor resize (2) among them.
if [ $# -ne 2 ] || [ $(($1 & 1)) -ne 1 ] || [ $(($2 & 3)) -ne 0 ]; then
    fail "a window manager may resize the window: _MOTIF_WM_HINTS $motif"
fi

# Load Bitmap.
click 44 242
choose_file Open "$(windows_name "$work/toolbar.bmp")"
xdotool search --onlyvisible --name "^$box_title\$" >/dev/null 2>&1 &&
    fail "a 320 x 120 picture was warned about"

# The selection starts at 149, 31 (14 x 14): dragged 20 right and 10 down.
xdotool mousemove --window "$main" 156 38 mousedown 1
sleep 0.2
xdotool mousemove --window "$main" 176 48
sleep 0.2
xdotool mouseup 1
sleep 0.3
# Fine right is a diamond in a 31 x 31 square at 143, 167: its bottom right corner, which no
# other button covers, is no button; its middle moves the selection one pixel right.
click 171 195
click 158 182
# The first key of the list, then five down: code 5; and the lock.
click 400 14
xdotool key Down Down Down Down Down
sleep 0.2
click 343 271
# Render.
click 292 181
sleep 0.5
if [ -n "$screenshot" ]; then
    xwd -silent -id "$main" >"$work/after-render.xwd"
    # Debian's ImageMagick under its own name, before any other convert on the PATH.
    im=$(command -v convert-im6.q16 || command -v convert)
    "$im" "xwd:$work/after-render.xwd" "png:$screenshot"
fi

# Save Map and Save Toolbar.
click 112 242
choose_file "Save As" "$(windows_name "$work/wine.map")"
click 272 241
choose_file "Save As" "$(windows_name "$work/wine.tvk")"
[ -f "$work/wine.map" ] || fail "Save Map wrote no file"
[ -f "$work/wine.tvk" ] || fail "Save Toolbar wrote no file"

# The same picture and rectangle through the Linux key map library: the selection's top left
# is at 169 + 1, 41 in the window, the picture's at 9, 9.
echo "161 32 14 14 5 locked" >"$work/zone"
"$tvk" paint "$work/zone" -o "$work/linux.map"
"$tvk" build "$work/toolbar.bmp" -m "$work/linux.map" -o "$work/linux.tvk"
cmp "$work/linux.map" "$work/wine.map" || fail "Save Map under Wine differs from Linux"
cmp "$work/linux.tvk" "$work/wine.tvk" || fail "Save Toolbar under Wine differs from Linux"

# A 640 x 130 picture: two warnings, one after the other.
click 44 242
choose_file Open "$(windows_name "$work/wide.bmp")"
box=
for warning in width height; do
    box=$(await_window "$box_title" "$box") || fail "no warning on the picture's $warning"
    sleep 0.3
    xdotool key --window "$box" Return
    await_closed "$box" || fail "the warning on the picture's $warning stayed"
done
sleep 0.5
xdotool search --onlyvisible --name "^$box_title\$" >/dev/null 2>&1 && fail "a third box showed"

# A broken picture: one error box.
click 44 242
choose_file Open "$(windows_name "$work/broken.bmp")"
box=$(await_window "$box_title") || fail "no error box for a broken picture"
sleep 0.3
xdotool key --window "$box" Return
await_gone "$box_title" || fail "the error box stayed"
sleep 0.5
xdotool search --onlyvisible --name "^$box_title\$" >/dev/null 2>&1 && fail "a second box showed"

# Alt+F4 closes the window, and the editor exits 0.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key alt+F4
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ $status -eq 0 ] || fail "the editor exited $status"
echo "the editor under Wine: all steps passed"
