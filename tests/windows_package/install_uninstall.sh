#!/usr/bin/env bash
# The installer from scripts/package-windows, under Wine in the build's own prefix: installed
# silently, it puts every file of the portable folder under Program Files, a Start-menu entry and
# an uninstaller listed in Add/Remove Programs; the installed editor starts (offscreen) and keeps
# running, the installed tvk.exe runs; uninstalled silently, nothing of
# it is left.
#
#   install_uninstall.sh SOURCE_DIR BUILD_DIR WINE_RUN WORK_PARENT
set -euo pipefail
source_dir=$1 build=$2 wine_run=$3
work=$(mktemp -d "$4/install_uninstall.XXXXXX")
fail() { echo "FAIL: $*" >&2; exit 1; }

# Wine as wine-run starts it, but without the Qt folder that wine-run puts on the programs' PATH:
# the installed programs must find every DLL in their own folder.
wine=$(sed -n "s/^wine='\(.*\)'$/\1/p" "$wine_run")
# The build's own prefix, as wine-run names it (unless a test hands it another one).
WINEPREFIX=${TOVRIK_WINE_PREFIX:-$(sed -n 's/^WINEPREFIX="\${TOVRIK_WINE_PREFIX:-\(.*\)}"$/\1/p' "$wine_run")}
[ -n "$WINEPREFIX" ] || { echo "FAIL: no Wine prefix named in $wine_run" >&2; exit 1; }
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY WINEPATH
run() { "$wine" "$@" </dev/null; }

qt=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
qt=${qt%/lib/cmake/Qt6}
fonts=${TOVRIK_WINE_FONT_DIR:-/usr/share/fonts/truetype/liberation}

echo "== the package"
"$source_dir/scripts/package-windows" "$build" "$work/out" >"$work/package.log" 2>&1 \
    || { cat "$work/package.log" >&2; fail "scripts/package-windows failed"; }
setup=$(echo "$work"/out/tovrik-toolbar-editor-*-setup.exe)
portable=$(find "$work/out" -mindepth 1 -maxdepth 1 -type d -name 'tovrik-toolbar-editor-*')
{ [ -f "$setup" ] && [ -d "$portable" ]; } || fail "no installer or portable folder in $work/out"
(cd "$work" && unzip -q "$portable.zip" -d unzipped)
diff -r "$portable" "$work/unzipped/$(basename "$portable")" >/dev/null \
    || fail "the zip does not hold the portable folder"
for f in tovrik-toolbar-editor.exe tvk.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll qt.conf \
         NOTICES.txt plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll \
         plugins/imageformats/qico.dll fonts/6x13.pcf.gz; do
    [ -f "$portable/$f" ] || fail "no $f in the portable folder"
done
grep -q 'LESSER GENERAL PUBLIC LICENSE' "$portable/NOTICES.txt" || fail "NOTICES.txt has no LGPL"
grep -q '6.4.2+dfsg-10' "$portable/NOTICES.txt" || fail "NOTICES.txt names no Qt source"

dir_win='C:\Program Files\Tovrik Toolbar Editor'
dir="$WINEPREFIX/drive_c/Program Files/Tovrik Toolbar Editor"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tovrik Toolbar Editor.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TovrikToolbarEditor'
# A run that failed half-way may have left an installation: it goes first.
if [ -e "$dir" ] || [ -e "$link" ] || run reg query "$key" >/dev/null 2>&1; then
    echo "(removing an earlier run's installation)"
    rm -rf "$dir" "$link"
    run reg delete "$key" /f >/dev/null 2>&1 || true
fi

echo "== installed silently"
run "$setup" /S || fail "the installer failed ($?)"
[ -f "$dir/uninstall.exe" ] || fail "no uninstall.exe in $dir"
(cd "$portable" && find . -type f) | while IFS= read -r f; do
    cmp -s "$portable/$f" "$dir/$f" || fail "$f not installed as packaged"
done
extra=$(cd "$dir" && find . -type f ! -name uninstall.exe | wc -l)
[ "$extra" -eq "$(cd "$portable" && find . -type f | wc -l)" ] || fail "more files installed than packaged"
[ -f "$link" ] || fail "no Start-menu entry"
run reg query "$key" /v UninstallString | tr -d '\r' | grep -qF "$dir_win\\uninstall.exe" \
    || fail "no uninstaller listed in Add/Remove Programs"
run reg query "$key" /v DisplayName | grep -q 'Tovrik Toolbar Editor' || fail "no DisplayName"

# Every DLL that an installed program or plugin imports is installed beside the programs or is
# Windows' own (in the prefix's system32; the api-ms-win sets are the loader's).
system32="$WINEPREFIX/drive_c/windows/system32"
while IFS= read -r pe; do
    "${OBJDUMP:-x86_64-w64-mingw32-objdump}" -p "$pe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' \
        | while IFS= read -r dll; do
        case ${dll,,} in api-ms-win-*) continue ;; esac
        [ -n "$(find "$dir" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] \
            || fail "${pe#"$dir"/} imports $dll, which is neither installed nor Windows'"
    done
done < <(find "$dir" -iname '*.exe' -o -iname '*.dll')

echo "== the installed tvk.exe"
run "$dir/tvk.exe" keys >"$work/keys.txt" 2>"$work/keys.err" || { cat "$work/keys.err" >&2; fail "tvk keys failed"; }
[ "$(wc -l <"$work/keys.txt")" -eq 113 ] || fail "tvk keys gave $(wc -l <"$work/keys.txt") lines, not 113"

echo "== the installed editor, offscreen"
# Qt's offscreen platform is not installed: it comes from the Qt the build used, while
# everything else (Qt's DLLs, the style plugin) comes from the installed folder.
winpath() { echo "Z:${1//\//\\}"; }
# Wine's loader notes every DLL the editor loads, and from where.
WINEDEBUG=-all,+loaddll WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR=$(winpath "$fonts") \
    WINEQT_QPA_PLATFORM_PLUGIN_PATH=$(winpath "$qt/plugins/platforms") \
    "$wine" "$dir/tovrik-toolbar-editor.exe" </dev/null >"$work/editor.log" 2>&1 &
editor=$!
for _ in 1 2 3 4 5; do
    sleep 1
    kill -0 "$editor" 2>/dev/null || { wait "$editor" || true; cat "$work/editor.log" >&2; fail "the editor ended at its start"; }
done
kill "$editor"
wait "$editor" 2>/dev/null || true
# Qt's DLLs and the runtime's came from the installed folder, and so did the image-format
# plugin Qt found through qt.conf; of the build's Qt, only the offscreen platform was loaded.
loaded=$(sed -n 's/.*Loaded L"\(.*\)" at .*: native.*/\1/p' "$work/editor.log" | sed 's/\\\\/\\/g')
for f in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
         libwinpthread-1.dll 'plugins\imageformats\qico.dll'; do
    grep -qixF "$dir_win\\$f" <<<"$loaded" || { echo "$loaded" >&2; fail "the editor did not load the installed $f"; }
done
# shellcheck disable=SC1003 # a backslash at the end of a pattern, not an escaped quote
outside=$(grep -viF "$dir_win\\" <<<"$loaded" | grep -vi '^C:\\windows\\' | grep -vi '\\qoffscreen\.dll$' || true)
[ -z "$outside" ] || fail "the editor loaded DLLs from outside the installed folder: $outside"

echo "== uninstalled silently"
run "$dir/uninstall.exe" /S || fail "the uninstaller failed ($?)"
# The uninstaller runs on from a copy of itself in the temporary folder and removes the
# registry key last: wait for that copy to end.
for _ in $(seq 120); do
    run reg query "$key" >/dev/null 2>&1 || break
    sleep 1
done
run reg query "$key" >/dev/null 2>&1 && fail "the uninstall registry key is left"
[ ! -e "$link" ] || fail "the Start-menu entry is left"
if [ -e "$dir" ]; then
    find "$dir" >&2
    fail "files are left in $dir"
fi
rm -rf "$work"
echo "PASS"
