#!/usr/bin/env bash
# Checks Quazzle as it is installed: by `cmake --install` into a temporary prefix (--install), or
# from the Debian package that CPack makes, unpacked with dpkg-deb (--package). Every file is in
# its place and there is no other; the desktop entry and the metainfo pass their validators and
# agree with each other; the icons have their sizes; the man page formats cleanly and names every
# option; the copyright file states the licence LICENSE and the metainfo state; and the installed
# program runs from wherever it was put, giving a new folder the samples that lie beside it and
# loading the media module (printing, reading aloud) that lies beside it, only when asked to. The
# package also passes lintian with no error and no warning (packaging/lintian-check.sh).
#   packaging/install-check.sh --install|--package --id APP_ID --version VERSION --build BUILD_DIR
#       --media MODULE (the media module's place under the prefix)
# Exits 77 when a tool is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
    echo "usage: $0 --install|--package --id APP_ID --version VERSION --build BUILD_DIR --media MODULE" >&2
    exit 2
}

mode="" id="" version="" build="" media=""
while [ $# -gt 0 ]; do
    case "$1" in
        --install|--package) mode="${1#--}" ;;
        --id) [ $# -ge 2 ] || usage; id="$2"; shift ;;
        --version) [ $# -ge 2 ] || usage; version="$2"; shift ;;
        --build) [ $# -ge 2 ] || usage; build="$2"; shift ;;
        --media) [ $# -ge 2 ] || usage; media="$2"; shift ;;
        *) usage ;;
    esac
    shift
done
[ -n "$mode" ] && [ -n "$id" ] && [ -n "$version" ] && [ -d "$build" ] && [ -n "$media" ] || usage

tools=(cmake desktop-file-validate appstreamcli groff)
if [ "$mode" = package ]; then tools+=(cpack dpkg-deb dpkg-shlibdeps); fi
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "install-check: $tool is missing (scripts/install-deps.sh --package installs it)" >&2
        exit 77
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/quazzle-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "install-check: FAIL ($mode): $*" >&2
    exit 1
}

# --- the files in place

if [ "$mode" = install ]; then
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; }
    prefix="$work/prefix"
else
    # Its own output folder: CPack's staging area stays out of the build folder.
    cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    debs=("$work"/out/*.deb)
    [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
    deb="${debs[0]}"
    field() { dpkg-deb --field "$deb" "$1"; }
    [ "$(field Package)" = quazzle ] || fail "the package is called $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "the package version is $(field Version), not $version"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
    depends="$(field Depends)"
    # Found by dpkg-shlibdeps from the program's own libraries.
    names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
    for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6texttospeech6 libstdc++6; do
        grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
    done
    for plugin in qt6-wayland qt6-speech-flite-plugin qt6-speech-speechd-plugin; do
        grep -q "$plugin" <<<"$(field Recommends)" || fail "Recommends lacks $plugin"
    done
    echo "install-check: $(basename "$deb"), Depends: $depends"
    dpkg-deb -x "$deb" "$work/root"
    [ "$(ls -A "$work/root")" = usr ] || fail "the package puts files outside /usr: $(ls -A "$work/root")"
    # CPack puts the summary above the body itself; a body that repeats it reads twice in apt.
    summary="$(field Description | sed -n 1p)"
    [ "$(field Description | sed -n '2s/^ //p')" != "$summary" ] || fail "the description repeats its summary"
    lint=0
    bash "$root/packaging/lintian-check.sh" "$deb" || lint=$?
    [ "$lint" -ne 77 ] || exit 77
    [ "$lint" -eq 0 ] || fail "lintian"
    prefix="$work/root/usr"
fi

# The man page as the package has it, gzipped; a plain install may keep it plain.
man=share/man/man1/quazzle.1.gz
if [ "$mode" = install ] && [ -f "$prefix/share/man/man1/quazzle.1" ]; then man=share/man/man1/quazzle.1; fi

apps="share/icons/hicolor"
expected="$work/expected" found="$work/found"
{
    echo bin/quazzle
    echo "$media"
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "$apps/scalable/apps/$id.svg"
    for size in 48 128 256; do echo "$apps/${size}x$size/apps/$id.png"; done
    echo "$man"
    echo share/doc/quazzle/copyright
    echo share/doc/quazzle/changelog.gz
    for sample in "$root"/samples/*; do echo "share/quazzle/$(basename "$sample")"; done
} | LC_ALL=C sort >"$expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$found"
diff -u "$expected" "$found" >&2 || fail "the installed files are not the expected ones (- expected, + found)"
for sample in "$root"/samples/*; do
    cmp -s "$sample" "$prefix/share/quazzle/$(basename "$sample")" || fail "share/quazzle/$(basename "$sample") differs"
done
cmp -s "$root/docs/quazzle.svg" "$prefix/$apps/scalable/apps/$id.svg" || fail "the scalable icon is not docs/quazzle.svg"
[ -x "$prefix/bin/quazzle" ] || fail "bin/quazzle cannot be run"

# --- the desktop entry and the metainfo

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
# Quiet when there is nothing to say: every warning or hint counts.
validation="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"
appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate failed"; }

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$id" ] || fail "the desktop entry's icon is $(key Icon)"
[ "$(key Terminal)" = false ] || fail "the desktop entry wants a terminal"
[ "$(key Exec | head -n 1)" = "quazzle --user-folder" ] || fail "the desktop entry runs $(key Exec | head -n 1)"
# The one action, asking for the words.
[ "$(key Actions)" = "Ask;" ] || fail "the desktop entry's actions are $(key Actions)"
action="$(sed -n '/^\[Desktop Action Ask\]$/,/^\[/p' "$desktop")"
grep -qx 'Name=Play with Your Own Words' <<<"$action" || fail "the Ask action is not named Play with Your Own Words"
grep -qx 'Exec=quazzle --ask --user-folder' <<<"$action" || fail "the Ask action does not run quazzle --ask --user-folder"
grep -Eq '(^|;)(Game|Education)(;|$)' <<<"$(key Categories)" || fail "Categories: $(key Categories)"

tag() { sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p" "$metainfo"; }
[ "$(tag id)" = "$id" ] || fail "the metainfo id is $(tag id)"
[ "$(tag launchable)" = "$id.desktop" ] || fail "the metainfo launches $(tag launchable)"
[ "$(grep -c '<release version="'"$version"'"' "$metainfo")" -eq 1 ] || fail "no release $version in the metainfo"
grep -q '<content_rating type="oars-' "$metainfo" || fail "no OARS content rating"
for license in metadata_license project_license; do [ -n "$(tag $license)" ] || fail "no $license"; done
# The screenshots are the README's.
shots="$(tag image | sed 's|.*/||' | sort | tr '\n' ' ')"
[ "$shots" = "screenshot-ask.png screenshot-help.png screenshot-result.png " ] || fail "the metainfo screenshots are $shots"
for shot in screenshot-ask.png screenshot-help.png screenshot-result.png; do
    grep -q "(docs/$shot)" "$root/README.md" || fail "README.md does not show docs/$shot"
done

# --- the licence and the changelog

# One licence, said alike by LICENSE, the metainfo and the machine-readable copyright file.
copyright="$prefix/share/doc/quazzle/copyright"
license="$(sed -n 's/^License: *//p' "$root/LICENSE")"
[ -n "$license" ] || fail "LICENSE names no licence"
[ "$(tag project_license)" = "$license" ] || fail "the metainfo's licence is $(tag project_license), LICENSE's $license"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"
[ "$(sed -n 's/^License: *//p' "$copyright")" = "$license" ] || fail "the copyright file's licence is not $license"
changelog="$prefix/share/doc/quazzle/changelog.gz"
gzip -t "$changelog" || fail "changelog.gz is no gzip file"
top="$(zcat "$changelog" | sed -n 1p)"
[ "${top%%;*}" = "quazzle ($version) unstable" ] || fail "the changelog starts: $top"

# --- the icons: a PNG's width and height are the big-endian words at bytes 16 and 20.

for size in 48 128 256; do
    png="$prefix/$apps/${size}x$size/apps/$id.png"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    dims="$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')"
    [ "$dims" = "${size}x$size" ] || fail "the ${size}x$size icon is $dims"
done

# --- the man page, and the program it describes

man="$prefix/$man"
[ "${man%.gz}" = "$man" ] || gzip -t "$man" || fail "$man is no gzip file"
zcat -f "$man" >"$work/quazzle.1"
man="$work/quazzle.1"
formatted="$(groff -man -Tutf8 -ww "$man" 2>"$work/groff.log")"
[ ! -s "$work/groff.log" ] || { cat "$work/groff.log" >&2; fail "groff warns about the man page"; }
grep -q "Quazzle $version" <<<"$formatted" || fail "the man page is not of version $version"

program="$prefix/bin/quazzle"
# As from a terminal with no display at all.
quazzle() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" "$program" "$@"; }
mkdir "$work/home"
[ "$(quazzle --version)" = "quazzle $version" ] || fail "--version says $(quazzle --version)"
quazzle --help >"$work/help.txt" || fail "--help failed"
options="$(grep -o -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)"
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
    grep -qF -- "${option//-/\\-}" "$man" || fail "the man page does not describe $option"
done

# The installed samples, not the source tree's: a story only this copy has must reach the folder.
printf 'Marked *noun*.\r\n' >"$prefix/share/quazzle/MARKED.DAT"
quazzle --init "$work/folder" || fail "--init failed"
for file in "$prefix"/share/quazzle/*; do
    cmp -s "$file" "$work/folder/$(basename "$file")" || fail "the new folder did not get $(basename "$file")"
done
[ "$(ls "$work/folder" | wc -l)" -eq "$(ls "$prefix/share/quazzle" | wc -l)" ] || fail "the new folder got extra files"
before="$(cd "$work/folder" && ls -l --time-style=+%s.%N && cat ./*)"
marked="$(cd "$work/folder" && quazzle --play marked)" || fail "--play marked failed"
grep -Eqx 'Marked  [A-Z][A-Z ]* \.' <<<"$marked" || fail "--play marked printed: $marked"
asked="$(cd "$work/folder" && printf '  Zebra \n' | quazzle --play marked --ask 2>"$work/prompts.txt")" ||
    fail "--play marked --ask failed"
[ "$asked" = "Marked  ZEBRA ." ] || fail "--play marked --ask printed: $asked"
[ "$(cat "$work/prompts.txt")" = "NOUN (1 of 1) — a person, place or thing: " ] || fail "--play marked --ask asked: $(cat "$work/prompts.txt")"
played="$(cd "$work/folder" && quazzle --play SAMPLEA --seed 1)" || fail "--play SAMPLEA failed"
[ "$(head -n 1 <<<"$played")" = "$(head -n 1 "$root/samples/SAMPLEA.DAT" | tr -d '\r')" ] ||
    fail "--play SAMPLEA printed: $played"
! grep -q '[*]' <<<"$played" || fail "--play SAMPLEA left star-words: $played"
(cd "$work/folder" && quazzle --play SAMPLEA --seed 1 --pdf "$work/story.pdf") || fail "--play SAMPLEA --pdf failed"
[ "$(head -c 5 "$work/story.pdf")" = "%PDF-" ] || fail "--pdf wrote no PDF file"
[ "$before" = "$(cd "$work/folder" && ls -l --time-style=+%s.%N && cat ./*)" ] || fail "a play changed the folder"

# Printing and reading aloud come from the media module beside this install, loaded only when a
# story is to be read (the loader lists every file it loads). Without a sound server the reading
# itself fails at once, which is not what is checked here.
module="$(realpath "$prefix/$media")"
(cd "$work/folder" && LD_DEBUG=files quazzle --play SAMPLEA --seed 1 >/dev/null 2>"$work/loads.txt") ||
    fail "--play SAMPLEA failed"
! grep -q 'quazzle-media\.so' "$work/loads.txt" || fail "a play without reading loaded the media module"
(cd "$work/folder" && LD_DEBUG=files quazzle --play SAMPLEA --seed 1 --speak >/dev/null 2>"$work/loads.txt") || true
grep -qF "file=$module [0];  dynamically loaded" "$work/loads.txt" ||
    fail "--speak did not load $module: $(grep 'quazzle-media' "$work/loads.txt" | head -n 3)"

echo "install-check: PASS ($mode: $(wc -l <"$found") files under $(basename "$prefix"))"
