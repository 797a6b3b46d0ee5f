#!/usr/bin/env bash
# Runs the real program on Wayland: a headless weston of its own (pixman renderer, its own runtime
# folder and socket, the screenshooter let in by --debug), and the program with
# QT_QPA_PLATFORM=wayland in a fresh working folder that the program seeds itself (--init).
# Checks that the program makes an xdg_toplevel titled "Quazzle" with the program's app id (from
# its Wayland protocol log), that a screenshot is not blank and shows the window's blue and the
# help screen's green box, and that the program is still running when it is ended; then, with the
# story chooser opened by quazzle_show_chooser, that the chooser is a toplevel of a fixed size
# with a title bar that has a Close box, and what else that title bar shows.
#   scripts/wayland-check.sh [--out DIR] PROGRAM
# Exits 77 when a tool is missing.
set -euo pipefail

# shellcheck source=check-helpers.sh
. "$(dirname "${BASH_SOURCE[0]}")/check-helpers.sh"

read_check_options wayland "[--out DIR] PROGRAM" "$@"

missing() {
    echo "wayland-check: $1 is missing (scripts/install-deps.sh --wayland installs it)" >&2
    exit 77
}
for tool in weston weston-screenshooter convert; do
    command -v "$tool" >/dev/null 2>&1 || missing "$tool"
done
convert -version 2>/dev/null | grep -q ImageMagick || missing "ImageMagick's convert"

work="$(mktemp -d "${TMPDIR:-/tmp}/quazzle-wayland-XXXXXX")"
weston_pid="" app_pid=""


cleanup() {
    stop "$app_pid"
    stop "$weston_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "wayland-check: FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output (protocol lines left out)" >&2
        grep -v '^\[ *[0-9.]*\] ' "$work/program.log" | tail -n 20 >&2 || true
    fi
    if [ -s "$work/weston.log" ]; then
        echo "--- weston log" >&2
        tail -n 20 "$work/weston.log" >&2
    fi
    exit 1
}


# --- a headless compositor: the desktop shell on a black background, no panel, no animations

mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg"
unset DISPLAY WAYLAND_SOCKET
socket="quazzle-$$"
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
startup-animation=none
EOF
# --debug is what lets weston-screenshooter take pictures of the output.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$socket" --config="$work/weston.ini" --debug --log="$work/weston.log" \
    >"$work/weston.out" 2>&1 &
weston_pid=$!
compositor_up() { [ -S "$XDG_RUNTIME_DIR/$socket" ] && kill -0 "$weston_pid"; }
wait_until 20 compositor_up || fail "weston did not start"
export WAYLAND_DISPLAY="$socket"

# --- the program, in a working folder of its own that it gives the samples itself

ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$program" --init "$work/run" ||
    fail "the program could not make its working folder"
[ -f "$work/run/SAMPLEA.DAT" ] || fail "the new working folder has no samples"
# A program in the working folder on Wayland, its protocol logged into program.log.
start_on_wayland() {
    (
        cd "$work/run"
        export QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
        exec "$1"
    ) >"$work/program.log" 2>&1 &
    app_pid=$!
}
start_on_wayland "$program"

ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# The client's requests, as libwayland logs them: "-> xdg_toplevel@15.set_title("Quazzle")".
titled_request() { grep -Eo -- "-> xdg_toplevel@[0-9]+\\.set_title\\(\"$1\"\\)" "$work/program.log"; }
titled_or_ended() { titled_request "$1" || ended; }
# The toplevel titled $1 ("xdg_toplevel@15"), once it is there.
toplevel_titled() { titled_request "$1" | head -n 1 | sed 's/^-> \(xdg_toplevel@[0-9]*\)\..*/\1/'; }
wait_until 30 titled_or_ended Quazzle || fail "no xdg_toplevel titled Quazzle appeared"
if ended; then
    if grep -q 'Could not find the Qt platform plugin "wayland"' "$work/program.log"; then
        missing "Qt's Wayland platform (qt6-wayland)"
    fi
    fail "the program ended before its window appeared"
fi
toplevel="$(toplevel_titled Quazzle)"
grep -qF -- "-> $toplevel.set_app_id(\"com.example.Quazzle\")" "$work/program.log" ||
    fail "$toplevel has not the app id of the desktop entry"
# The compositor's configure, answered: the window is mapped from here on.
configured() { grep -qF "$toplevel.configure(" "$work/program.log" && grep -q -- '-> xdg_surface@[0-9]*\.ack_configure' "$work/program.log"; }
wait_until 10 configured || fail "$toplevel was never configured"
echo "wayland-check: $toplevel titled Quazzle on $WAYLAND_DISPLAY"

# --- a screenshot of the output that shows the window

mkdir -p "$out" "$work/shots"
# Pixels of one exact colour in a picture.
pixels() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
blue="srgb(0,128,255)" green="srgb(0,128,0)"
shot_shows_window() {
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && weston-screenshooter) >"$work/screenshooter.log" 2>&1 || return 1
    local shot
    shot="$(ls "$work"/shots/*.png 2>/dev/null | head -n 1)"
    [ -n "$shot" ] || return 1
    cp "$shot" "$out/help.png"
    # Well over the few pixels a decoration could hold: the client area and the help box.
    [ "$(pixels "$shot" "$blue")" -gt 10000 ] && [ "$(pixels "$shot" "$green")" -gt 50000 ]
}
if ! wait_until 20 shot_shows_window; then
    [ -s "$out/help.png" ] || fail "weston-screenshooter took no picture: $(cat "$work/screenshooter.log")"
    fail "the screenshot does not show the window: blue $(pixels "$out/help.png" "$blue"), green $(pixels "$out/help.png" "$green")"
fi
deviation="$(convert "$out/help.png" -format '%[fx:standard_deviation]' info:)"
awk -v d="$deviation" 'BEGIN { exit !(d > 0) }' || fail "the screenshot is blank"
echo "wayland-check: screenshot $out/help.png: blue $(pixels "$out/help.png" "$blue"), green $(pixels "$out/help.png" "$green") pixels"

# --- still running; then ended

ended && fail "the program ended on its own"
stop "$app_pid"
app_pid=""
if grep -q 'AddressSanitizer\|runtime error:' "$work/program.log"; then fail "the sanitizers reported an error"; fi

# --- the story chooser's title bar

# Nothing reaches a headless compositor's windows from a keyboard, so the program's windows are
# made by quazzle_show_chooser (QUAZZLE_SHOW_CHOOSER), which opens the chooser as "&List of
# Stories" does. The chooser is a toplevel of its own, of a fixed size, and weston draws no title
# bars, so Qt draws its own above the chooser's blue. Qt 6.4's title bar draws minimise and
# maximise whatever the window's flags say (the README tells it); its Close is always there.
chooser_program="${QUAZZLE_SHOW_CHOOSER:-}"
if [ -z "$chooser_program" ]; then
    echo "wayland-check: QUAZZLE_SHOW_CHOOSER names no program: the chooser's title bar is not checked" >&2
else
    [ -x "$chooser_program" ] || fail "QUAZZLE_SHOW_CHOOSER is not a program: $chooser_program"
    start_on_wayland "$chooser_program"
    wait_until 30 titled_or_ended "CHOOSE STORY " || fail "no xdg_toplevel titled \"CHOOSE STORY \" appeared"
    ended && fail "the program ended before the chooser appeared"
    chooser="$(toplevel_titled "CHOOSE STORY ")"
    grep -qF -- "-> $chooser.set_min_size(337, 282)" "$work/program.log" &&
        grep -qF -- "-> $chooser.set_max_size(337, 282)" "$work/program.log" ||
        fail "$chooser is not of the fixed size 337 x 282"
    chooser_blue="srgb(0,0,255)"
    chooser_box=""
    shot_shows_chooser() {
        rm -f "$work"/shots/*.png
        (cd "$work/shots" && weston-screenshooter) >"$work/screenshooter.log" 2>&1 || return 1
        shot="$(ls "$work"/shots/*.png 2>/dev/null | head -n 1)"
        [ -n "$shot" ] || return 1
        # The bounding box of the chooser's own blue: its client area, 337 x 282.
        chooser_box="$(convert "$shot" -fill black +opaque "$chooser_blue" -fill white -opaque "$chooser_blue" -format '%@' info:)"
        [[ "$chooser_box" == 337x282+* ]]
    }
    wait_until 20 shot_shows_chooser || fail "the screenshot does not show the chooser's client area: $chooser_box"
    cp "$shot" "$out/chooser.png"
    read -r _ _ bx by < <(sed 's/[x+]/ /g' <<<"$chooser_box")
    [ "$by" -ge 26 ] || fail "the chooser has no room for a title bar above it at $chooser_box"
    # The title bar's right end, the 100 x 26 pixels above the client area: its buttons are the
    # runs of columns that hold a pixel darker than the bar.
    bar="$(convert "$shot" -crop "1x1+$((bx + 30))+$((by - 10))" -format '%[fx:int(255*luma)]' info:)"
    [ "$bar" -gt 200 ] || fail "no light title bar above the chooser (its grey is $bar)"
    buttons="$(convert "$shot" -crop "100x26+$((bx + 237))+$((by - 26))" +repage -colorspace gray -negate \
        -threshold 15% -scale '100x1!' -threshold 0 txt:- |
        awk 'NR > 1 { on = ($0 ~ /#FFFFFF|white/) } NR > 1 && on && !before { runs++ } NR > 1 { before = on }
             END { print runs + 0 }')"
    case "$buttons" in
        1) echo "wayland-check: the chooser's title bar has only its Close box" ;;
        3) echo "wayland-check: the chooser's title bar: Qt's own, with Close, and minimise and maximise though the window asks for neither" ;;
        *) fail "the chooser's title bar shows $buttons buttons (see $out/chooser.png)" ;;
    esac
    ended && fail "the program with the chooser ended on its own"
    stop "$app_pid"
    app_pid=""
    if grep -q 'AddressSanitizer\|runtime error:' "$work/program.log"; then fail "the sanitizers reported an error"; fi
fi

echo "wayland-check: PASS (screenshot in $out)"
