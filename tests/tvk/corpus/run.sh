#!/usr/bin/env bash
# Runs every command line of the tvk corpus (commands.txt beside this script) on the inputs of
# inputs.pl and prints one transcript: each command with its exit status, what it printed on
# standard output and standard error, and every file it made or changed (size and SHA-256).
# Comparing the transcript with expected.txt shows any change in what tvk does.
#
#   run.sh [--wine WINE_RUN] [--portable] [--reasons] TVK SCRATCH_FOLDER > transcript
#
# --wine runs TVK (tvk.exe) through WINE_RUN. --portable leaves out the lines marked "posix:"
# (names of the system's descriptors, file modes). --reasons replaces the system's words for a
# failure (strerror, FormatMessageW), which differ between systems, with REASON.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../../data" && pwd)
wine_run="" portable=0 reasons=0
while [ $# -gt 2 ]; do
    case $1 in
    --wine) wine_run=$2; shift 2 ;;
    --portable) portable=1; shift ;;
    --reasons) reasons=1; shift ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
tvk_program=$1 scratch=$2
if [ -n "$wine_run" ]; then tvk_command=("$wine_run" "$tvk_program"); else tvk_command=("$tvk_program"); fi
tvk() { "${tvk_command[@]}" "$@"; }

rm -rf "$scratch"
mkdir -p "$scratch/in"
(cd "$scratch/in" && perl "$here/inputs.pl")
cp "$data"/png/*.png "$data"/layouts/*.json "$scratch/in/"
# The inputs tvk itself makes: toolbars, a preview picture, zones of a map.
(
    cd "$scratch/in"
    tvk build full.bmp -m keys.map -o full.tvk
    tvk build palette.bmp -m random.map -o palette.tvk
    tvk preview full.tvk --scale 1 -o full.png
    tvk zones random.map >random.zones
    tvk zones keys.map --json >keys.json
) >/dev/null 2>"$scratch/inputs.log"

manifest() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
manifest "$scratch/in" >"$scratch/inputs.sha256"

# show LABEL FILE: a text as it stands, each line after "| "; anything else by size and hash.
show() {
    local label=$1 file=$2
    if [ ! -s "$file" ]; then
        echo "$label: (nothing)"
    elif LC_ALL=C perl -e 'local $/; $_ = <STDIN>; exit(utf8::decode($_) && !/[\x00-\x08\x0B-\x1F\x7F]/ ? 0 : 1)' <"$file"; then
        echo "$label:"
        local lines
        lines=$(wc -l <"$file")
        if [ "$lines" -gt 60 ]; then
            head -n 30 "$file" | sed 's/^/| /'
            echo "| ... $lines lines in all, sha256 $(sha256sum <"$file" | cut -d' ' -f1)"
        else
            sed 's/^/| /' "$file"
            [ -z "$(tail -c 1 "$file")" ] || echo "(no newline at the end)"
        fi
    else
        echo "$label: $(wc -c <"$file") bytes, sha256 $(sha256sum <"$file" | cut -d' ' -f1)"
    fi
}

i=0
while IFS= read -r line || [ -n "$line" ]; do
    case $line in '' | '#'*) continue ;; esac
    if [[ $line == posix:* ]]; then
        [ "$portable" -eq 0 ] || continue
        line=${line#posix: }
    fi
    work="$scratch/run/$i"
    i=$((i + 1))
    rm -rf "$work"
    mkdir -p "$work"
    cp -r "$scratch/in/." "$work/"
    set +e
    (cd "$work" && eval "$line") </dev/null >"$scratch/stdout" 2>"$scratch/stderr"
    status=$?
    set -e
    if [ "$reasons" -eq 1 ]; then
        sed -i -E 's/(: cannot (open|create|read|write|replace|remove)[^:]*): .*$/\1: REASON/' "$scratch/stderr"
    fi
    echo "== $line"
    echo "status: $status"
    show stdout "$scratch/stdout"
    show stderr "$scratch/stderr"
    # Every file that is not among the inputs as they were: made or changed by the command.
    LC_ALL=C comm -23 <(manifest "$work" | LC_ALL=C sort) <(LC_ALL=C sort "$scratch/inputs.sha256") \
        | LC_ALL=C sort -k 2 \
        | while read -r hash name; do
            echo "file: ${name#./} $(wc -c <"$work/$name") bytes, sha256 $hash"
        done
    rm -rf "$work"
done <"$here/commands.txt"
