#!/usr/bin/env bash
# Runs the tvk corpus (run.sh) in a folder of its own and compares its transcript with the one
# recorded in expected.txt, or, for tvk.exe under Wine, with a Linux tvk's transcript of the same
# command lines; a difference is printed as a unified diff.
#
#   check.sh TVK
#   check.sh --windows LINUX_TVK WINE_RUN TVK_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tvk-corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ "$1" = --windows ]; then
    bash "$here/run.sh" --portable --reasons "$2" "$scratch/linux" >"$scratch/expected.txt"
    bash "$here/run.sh" --portable --reasons --wine "$3" "$4" "$scratch/windows" \
        >"$scratch/transcript.txt"
    expected=$scratch/expected.txt
else
    bash "$here/run.sh" "$1" "$scratch/work" >"$scratch/transcript.txt"
    expected=$here/expected.txt
fi
if ! diff -u "$expected" "$scratch/transcript.txt"; then
    echo "tvk's transcript differs from the expected one ($expected)" >&2
    exit 1
fi
echo "$(grep -c '^== ' "$scratch/transcript.txt") command lines as expected"
