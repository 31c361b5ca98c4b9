#!/usr/bin/env bash
# The EXAMPLES of tvk's manual page run as written, line after line, from a scratch copy of the
# project's root (the files they read are its tests/data), with the tvk under test first on PATH.
# A line that fails fails the test.
#
#   man_examples.sh SOURCE_DIR TVK
set -euo pipefail
source_dir=$(cd "$1" && pwd)
tvk_dir=$(cd "$(dirname "$2")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tvk-man-examples.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tests"
cp -r "$source_dir/tests/data" "$scratch/tests/"
# The lines between .nf and .fi of the EXAMPLES section, with roff's \- as the dash it prints.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$source_dir/tools/tvk/tvk.1" | sed -n '/^\.nf$/,/^\.fi$/p' \
    | sed '1d;$d' | sed 's/\\-/-/g' >"$scratch/examples.sh"
count=$(grep -c . "$scratch/examples.sh" || true)
[ "$count" -ge 10 ] || { echo "only $count examples found in tvk.1" >&2; exit 1; }
cd "$scratch"
while IFS= read -r example; do
    if ! PATH="$tvk_dir:$PATH" bash -e -o pipefail -c "$example" >"$scratch/out" 2>&1; then
        echo "the example fails: $example" >&2
        cat "$scratch/out" >&2
        exit 1
    fi
done <"$scratch/examples.sh"
echo "$count examples of tvk.1 run as written"
