#!/usr/bin/env bash
# tvk.exe under Wine as a console user sees it: text in a console is shown as the characters it
# is (Wine's console on a terminal, given by `script`), and a pipe whose reader has gone ends
# tvk quietly with the status a POSIX shell reports for SIGPIPE.
#
#   windows_console.sh WINDOWS_TVK_EXE WINE_RUN PARENT_FOLDER
#
# It works in a folder of the run's own under PARENT_FOLDER, removed at its end.
set -euo pipefail
windows_tvk=$1 wine_run=$2

mkdir -p "$3"
scratch=$(mktemp -d "$3/windows-console-XXXXXX")
trap 'cd / && rm -rf "$scratch"' EXIT
cd "$scratch"
failed=0

# A message naming "café.tvk", written into the console. UTF-8 bytes shown in the console's own
# code page (437) would come back from the terminal as "caf├⌐".
if command -v script >/dev/null; then
    LANG=C.UTF-8 script -qec "'$wine_run' '$windows_tvk' info café.tvk" /dev/null \
        </dev/null >console.out 2>&1 || true
    if ! grep -q 'caf'$'\xc3\xa9''\.tvk' console.out || grep -q $'\xe2\x94\x9c' console.out; then
        echo "the console does not show café.tvk:" >&2
        od -c console.out | head -20 >&2
        failed=1
    fi
else
    echo "no script(1): the console is not tested"
fi

# Standard output into a pipe whose reader has gone before tvk starts (a named pipe opened for
# reading and writing, then its reading end closed), through std::cout and through the file
# writer.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
{
    printf BM; le32 $((54 + 960)); le32 0; le32 54
    le32 40; le32 320; le32 1; le16 1; le16 24; le32 0; le32 960; le32 2835; le32 2835
    le32 0; le32 0
    head -c 960 /dev/zero
} >row.bmp
mkfifo closed.fifo
for command in "keys" "build row.bmp -o -"; do
    exec 4<>closed.fifo 5>closed.fifo 4<&-
    set +e
    # shellcheck disable=SC2086 # the words of the command
    "$wine_run" "$windows_tvk" $command >&5 2>stderr
    status=$?
    set -e
    exec 5>&-
    if [ "$status" != 141 ] || [ -s stderr ]; then
        echo "tvk $command into a closed pipe: exit status $status, standard error:" >&2
        cat stderr >&2
        failed=1
    fi
done
exit "$failed"
