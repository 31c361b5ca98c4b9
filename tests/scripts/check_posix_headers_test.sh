#!/usr/bin/env bash
# scripts/check-posix-headers on a copy of the tree's sources: it passes on the tree as it is,
# and fails, naming the file and line, once a POSIX header is included in any folder that must
# stay free of them, or <windows.h> anywhere outside platform/. Where they are allowed (the
# platform's POSIX files; platform/ for Windows; tests/, bench/, fuzz/) it still passes.
#
#   check_posix_headers_test.sh SOURCE_DIR SCRATCH_FOLDER
set -euo pipefail
source_dir=$(cd "$1" && pwd) scratch=$2
check="$source_dir/scripts/check-posix-headers"

rm -rf "$scratch"
mkdir -p "$scratch/tree"
scratch=$(cd "$scratch" && pwd)
tree="$scratch/tree"

# The tracked sources, in a repository of their own (the check lists what git tracks).
git -C "$source_dir" ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$tree" -xf -
git -C "$tree" init -q
git -C "$tree" add -A

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# Runs the check on the copy; its output lands in $scratch/out.
run_check() {
    local status=0
    "$check" "$tree" >"$scratch/out" 2>&1 || status=$?
    return "$status"
}

# plant FILE LINE EXPECT: the check with LINE put first in FILE, which must then fail
# (EXPECT=fails, naming FILE:1) or pass (EXPECT=passes). FILE is put back afterwards.
plant() {
    local file=$1 line=$2 expect=$3 status=0
    cp "$tree/$file" "$scratch/original"
    { printf '%s\n' "$line"; cat "$scratch/original"; } >"$tree/$file"
    run_check || status=$?
    cp "$scratch/original" "$tree/$file"
    echo "--- $line in $file: status $status"
    sed 's/^/    /' "$scratch/out"
    if [ "$expect" = fails ]; then
        [ "$status" -eq 1 ] || fail "$line in $file: status $status, not 1"
        grep -qF "$file:1:$line" "$scratch/out" || fail "$line in $file: the line is not named"
    else
        [ "$status" -eq 0 ] || fail "$line in $file: status $status, not 0"
    fi
}

if ! run_check; then
    cat "$scratch/out" >&2
    fail "the clean tree does not pass"
fi
echo "--- the clean tree"
cat "$scratch/out"

# Every folder with sources: those of the platform's code and the programs must refuse both kinds
# of header; tests/, bench/ and fuzz/ take either.
covered=()
sources=$(git -C "$tree" ls-files | grep -E '^[^/]+/.*\.(h|hpp|cpp|cc|c)$')
for dir in $(sed 's|/[^/]*$||' <<<"$sources" | sort -u); do
    room=${dir%%/*}
    # A source file of the folder that is no POSIX file of the platform, and a header.
    in_dir=$(grep -E "^$dir/[^/]+$" <<<"$sources")
    file=$(grep -E '\.(cpp|cc|c)$' <<<"$in_dir" | head -1 || true)
    header=$(grep -E '\.(h|hpp)$' <<<"$in_dir" | head -1 || true)
    [ -n "$file" ] || file=$header
    case "$room" in
    tests | bench | fuzz)
        plant "$file" '#include <unistd.h>' passes
        plant "$file" '#include <windows.h>' passes
        ;;
    platform)
        covered+=("$dir")
        if [ "$dir" = platform/posix ]; then
            # The platform's POSIX files take POSIX headers, in sources and headers alike.
            plant "$file" '#include <unistd.h>' passes
            [ -z "$header" ] || plant "$header" '#include <sys/stat.h>' passes
            continue
        fi
        plant "$file" '#include <unistd.h>' fails
        [ -z "$header" ] || plant "$header" '  #  include <sys/stat.h>' fails
        plant "$file" '#include <windows.h>' passes
        ;;
    *)
        covered+=("$dir")
        plant "$file" '#include <unistd.h>' fails
        [ -z "$header" ] || plant "$header" '  #  include <sys/stat.h>' fails
        plant "$file" '#include <windows.h>' fails
        plant "$file" '#include <Windows.h>' fails
        ;;
    esac
done
plant detect/regions.cpp '#include <unistd.h>' fails
# The process code takes the Windows C runtime's <fcntl.h>, and nothing else of POSIX.
plant platform/process.cpp '#include <unistd.h>' fails
echo "--- covered: ${covered[*]}"
# The folders of the core, the editor and tvk, at least.
for dir in app controls controls/designer detect image keymap layout platform tools/arrowgen \
    tools/tvk typeset ui; do
    [[ " ${covered[*]} " == *" $dir "* ]] || fail "$dir/ was not covered"
done

[ "$failed" -ne 0 ] || rm -rf "$scratch"
exit "$failed"
