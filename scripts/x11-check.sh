#!/usr/bin/env bash
# Drives the real program in a real X11 window: a virtual X server, a small window manager, the
# program in a fresh working directory holding the sample data. Checks that the window "Quazzle"
# appears on the help screen with the program's icon, that Alt+R plays a story onto the result
# screen (the filled text is read back through the clipboard with Ctrl+A, Ctrl+C), that both
# screenshots show something, that the story chooser opens at its place with a frame of only a
# title and a Close (its hints, and the actions openbox allows it) and follows the program's
# activation rule (a click on the main window closes it, a message box over it does not), that the
# plain message box is centred on the screen by its own frame, that "&Help" from the word list
# screen keeps the word type box in sight, that the window sizes both ways with its controls in
# place, and that "&Exit" from the keyboard ends the program; that with --ask a story is asked
# for word by word, answered by typing and Enter, and filled with the words typed, writing
# nothing; that with --ask --players an answer is mended with "&Back", a menu command in the
# middle asks first and Escape keeps the play, and the story read back is the answers'; that
# Ctrl+A, Ctrl+C right after a play copy the story's no-break spaces as they are; then, under
# fluxbox, a window manager of other frames, that the message box is centred there too and that
# the chooser's frame has no minimise or maximise box there either.
#   scripts/x11-check.sh [--save-docs] [--out DIR] PROGRAM
# --save-docs copies the screenshots to docs/ for the README. Exits 77 when a tool is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=check-helpers.sh
. "$root/scripts/check-helpers.sh"

read_check_options x11 "[--save-docs] [--out DIR] PROGRAM" "$@"

for tool in Xvfb openbox xdotool xclip xprop xwininfo import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "x11-check: $tool is missing (scripts/install-deps.sh --x11 installs it)" >&2
        exit 77
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/quazzle-x11-XXXXXX")"
xvfb_pid="" wm_pid="" app_pid=""


cleanup() {
    stop "$app_pid"
    stop "$wm_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "x11-check: FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output" >&2
        tail -n 30 "$work/program.log" >&2
    fi
    exit 1
}


# --- a virtual X server on a display it picks itself, and a window manager

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_until 10 test -s "$work/display" || fail "the X server did not start"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
wait_until 10 xprop -root -len 0 || fail "the X server on $DISPLAY does not answer"

mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
wait_until 10 wm_running || fail "the window manager did not start"

# --- the program, in a working directory of its own with the sample data

mkdir "$work/run"
cp "$root"/samples/* "$work/run/"
(
    cd "$work/run"
    export QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
    exec "$program"
) >"$work/program.log" 2>&1 &
app_pid=$!

# Windows shown under a title, matched whole.
windows_named() { xdotool search --onlyvisible --name "^$1\$"; }
shown() { windows_named "$1" | grep -q .; }
gone() { ! shown "$1"; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
shown_or_ended() { shown "$1" || ended; }
if ! wait_until 20 shown_or_ended Quazzle || ended; then
    fail "no window titled Quazzle appeared"
fi
wid="$(windows_named Quazzle | head -n 1)"
echo "x11-check: window $wid on $DISPLAY"

# The program's icon reaches the window manager: 64 x 64, as drawn. Read whole: a reader that
# stops early would end xprop with a broken pipe, which pipefail takes for a failure.
icon="$(xprop -id "$wid" -notype _NET_WM_ICON)" || fail "cannot read the window's icon"
grep -q "Icon (64 x 64)" <<<"$icon" || fail "the window carries no 64x64 icon: $(head -n 2 <<<"$icon")"

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
is_active() { [ "$(xdotool getactivewindow)" = "$wid" ]; }
wait_until 10 is_active || fail "the window did not become active"

# The place and size of the window's client area (menu bar included) on the screen.
geometry="$(xwininfo -id "$wid")"
field() { sed -n "s/^ *$1: *\(-\{0,1\}[0-9]*\).*/\1/p" <<<"$geometry"; }
X="$(field 'Absolute upper-left X')" Y="$(field 'Absolute upper-left Y')"
WIDTH="$(field Width)" HEIGHT="$(field Height)"
for value in "$X" "$Y" "$WIDTH" "$HEIGHT"; do
    [ -n "$value" ] || fail "cannot read the window's geometry"
done
echo "x11-check: client area ${WIDTH}x$HEIGHT at $X,$Y"

# The outer rectangle of a window, frame and caption included: "X Y WIDTH HEIGHT".
outer_of() {
    local info left=0 right=0 top=0 bottom=0 extents x y w h
    info="$(xwininfo -id "$1")"
    x="$(sed -n 's/^ *Absolute upper-left X: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$info")"
    y="$(sed -n 's/^ *Absolute upper-left Y: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$info")"
    w="$(sed -n 's/^ *Width: *\([0-9]*\).*/\1/p' <<<"$info")"
    h="$(sed -n 's/^ *Height: *\([0-9]*\).*/\1/p' <<<"$info")"
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    if [ -n "$extents" ]; then IFS=, read -r left right top bottom <<<"$extents"; fi
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# Whether two numbers differ by at most a pixel or two.
near() { [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]; }

# The colour of one pixel of the screen, as ImageMagick names it.
pixel() { import -window root -crop "1x1+$1+$2" +repage -depth 8 -format '%[pixel:p{0,0}]' info:; }
# Left of every control the window's own blue shows; on the help screen the green help box lies
# at the same height a little to the right. Low enough to be below any menu bar.
bg_x=$((X + 5)) mid_x=$((X + 44)) mid_y=$((Y + 250))
is_colour() { [ "$(pixel "$1" "$2")" = "$3" ]; }
not_colour() { ! is_colour "$@"; }
blue="srgb(0,128,255)" green="srgb(0,128,0)"

wait_until 10 is_colour "$bg_x" "$mid_y" "$blue" ||
    fail "the window background is not blue but $(pixel "$bg_x" "$mid_y")"
wait_until 10 is_colour "$mid_x" "$mid_y" "$green" ||
    fail "no green help box on the help screen, found $(pixel "$mid_x" "$mid_y")"

mkdir -p "$out"
# The window with the window manager's frame, as the user sees it; the screen's edge cuts it.
grab() {
    local left=0 right=0 top=0 bottom=0 extents x0 y0 x1 y1
    extents="$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    if [ -n "$extents" ]; then IFS=, read -r left right top bottom <<<"$extents"; fi
    x0=$((X - left)) y0=$((Y - top)) x1=$((X + WIDTH + right)) y1=$((Y + HEIGHT + bottom))
    [ "$x0" -ge 0 ] || x0=0
    [ "$y0" -ge 0 ] || y0=0
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$1"
}
# Once the picture holds still: a menu item stays lit for a moment after its access key.
shoot() {
    grab "$1"
    for _ in $(seq 20); do
        sleep 0.15
        grab "$work/again.png"
        if cmp -s "$1" "$work/again.png"; then return 0; fi
        mv "$work/again.png" "$1"
    done
}
not_blank() {
    local deviation
    deviation="$(convert "$1" -format '%[fx:standard_deviation]' info:)"
    awk -v d="$deviation" 'BEGIN { exit !(d > 0) }' || fail "$1 is blank"
}

shoot "$out/help.png"
not_blank "$out/help.png"
[ "$(xdotool getwindowname "$wid")" = "Quazzle" ] || fail "the window title changed"

# --- Alt+R: a random story played onto the result screen

xdotool key --clearmodifiers alt+r
white="srgb(255,255,255)"
wait_until 10 is_colour "$mid_x" "$mid_y" "$white" ||
    fail "Alt+R did not bring up the filled story, found $(pixel "$mid_x" "$mid_y")"

shoot "$out/result.png"
not_blank "$out/result.png"
[ "$(xdotool getwindowname "$wid")" = "Quazzle" ] || fail "the window title changed"

# Into the read-only story box, select everything and copy it.
xdotool mousemove "$((X + 300))" "$((Y + 250))" click 1
printf '' | xclip -selection clipboard
xdotool key --clearmodifiers ctrl+a ctrl+c
copied() { xclip -o -selection clipboard | grep -q .; }
wait_until 5 copied || fail "nothing came through the clipboard"
xclip -o -selection clipboard >"$work/filled.txt"

# A sample story, filled: no star left, and words of the sample word files in upper case.
if grep -q '\*' "$work/filled.txt"; then fail "the copied text still holds star-words"; fi
first_line="$(head -n 1 "$work/filled.txt" | tr -d '\r')"
story=""
for f in "$root"/samples/*.DAT; do
    if [ "$(head -n 1 "$f" | tr -d '\r')" = "$first_line" ]; then story="$f"; fi
done
[ -n "$story" ] || fail "the copied text does not start like a sample story: $first_line"
# Counted up to the last line that holds something.
lines_of() { tr -d '\r' <"$1" | awk 'length { last = NR } END { print last + 0 }'; }
[ "$(lines_of "$work/filled.txt")" -eq "$(lines_of "$story")" ] ||
    fail "the copied text has not as many lines as $(basename "$story")"
words=0
while read -r word; do
    [ -n "$word" ] || continue
    if grep -qF -- " $word " "$work/filled.txt"; then words=$((words + 1)); fi
done < <(cat "$root"/samples/wordlist.* | tr -d '\r' | tr '[:lower:]' '[:upper:]' | sort -u)
[ "$words" -gt 0 ] || fail "no upper-case word of the sample word files in the copied text"
echo "x11-check: filled story \"$first_line\" with $words distinct words from the word files"

if [ "$save_docs" -eq 1 ]; then
    cp "$out/help.png" "$root/docs/screenshot-help.png"
    cp "$out/result.png" "$root/docs/screenshot-result.png"
    echo "x11-check: saved docs/screenshot-help.png and docs/screenshot-result.png"
fi

# --- the story chooser closes when the main window is clicked

# A click on the main window's empty background, left of every control.
click_main_closes_chooser() {
    xdotool mousemove "$bg_x" "$mid_y" click 1
    wait_until 10 gone 'CHOOSE STORY ' ||
        fail "a click on the main window did not close the story chooser"
}
# The drop-down covers the blue just below "File".
open_file_menu() {
    xdotool key --clearmodifiers alt+f
    wait_until 5 not_colour "$((X + 10))" "$((Y + 40))" "$blue" ||
        fail "Alt+F did not open the File menu"
}

# File, Exit from the keyboard; the program must end, and cleanly. $1 names the program's run.
exit_from_keyboard() {
    open_file_menu
    xdotool key --clearmodifiers e
    wait_until 10 ended || fail "File, Exit did not end $1"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "$1 ended with status $status"
}

xdotool key --clearmodifiers alt+l
wait_until 10 shown 'CHOOSE STORY ' || fail "Alt+L did not open the story chooser"
# The chooser's outer corner, frame included, stands where its design places it.
read -r cx cy _ _ <<<"$(outer_of "$(windows_named 'CHOOSE STORY ' | head -n 1)")"
near "$cx" 122 && near "$cy" 108 || fail "the story chooser's outer corner is at $cx,$cy, not 122,108"
echo "x11-check: story chooser at $cx,$cy"

# --- the chooser's frame: a title and a Close, no minimise or maximise box

# What the program asks for, and what the window manager made of it: Motif functions and
# decorations without either box, a fixed size, and the window type $2 (under openbox, which takes
# only the type for those two buttons, a toolbar's with the dialog's after it); the actions the
# window manager allows, without either. $1 names the window manager.
expect_chooser_frame() {
    local chooser hints allowed action mwm_flags mwm_functions mwm_decorations
    chooser="$(windows_named 'CHOOSE STORY ' | head -n 1)"
    hints="$(xprop -id "$chooser" _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS WM_NORMAL_HINTS)" ||
        fail "cannot read the story chooser's hints under $1"
    grep -qx "_NET_WM_WINDOW_TYPE(ATOM) = $2" <<<"$hints" ||
        fail "the story chooser's window type under $1: $(grep '^_NET_WM_WINDOW_TYPE' <<<"$hints")"
    read -r mwm_flags mwm_functions mwm_decorations _ < <(sed -n 's/^_MOTIF_WM_HINTS([^)]*) = //p' <<<"$hints" | tr -d ,)
    [ -n "$mwm_flags" ] || fail "the story chooser has no Motif hints"
    # Flags: functions 1, decorations 2. Functions: minimise 8, maximise 16, close 32.
    # Decorations: all 1, title 8, minimise 32, maximise 64.
    [ $((mwm_flags & 3)) -eq 3 ] || fail "the Motif hints give not both functions and decorations: $mwm_flags"
    [ $((mwm_functions & 0x19)) -eq 0 ] && [ $((mwm_functions & 0x20)) -ne 0 ] ||
        fail "the Motif functions of the story chooser are $mwm_functions"
    [ $((mwm_decorations & 0x61)) -eq 0 ] && [ $((mwm_decorations & 0x08)) -ne 0 ] ||
        fail "the Motif decorations of the story chooser are $mwm_decorations"
    allowed="$(grep '^_NET_WM_ALLOWED_ACTIONS' <<<"$hints")" || fail "$1 tells no allowed actions of the chooser"
    for action in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE FULLSCREEN; do
        if grep -q "_NET_WM_ACTION_$action\b" <<<"$allowed"; then fail "$1 lets the story chooser $action: $allowed"; fi
    done
    for action in CLOSE MOVE; do
        grep -q "_NET_WM_ACTION_$action\b" <<<"$allowed" || fail "$1 does not let the story chooser $action: $allowed"
    done
    grep -q 'program specified minimum size: 337 by 282' <<<"$hints" &&
        grep -q 'program specified maximum size: 337 by 282' <<<"$hints" || fail "the story chooser's size is not fixed"
    echo "x11-check: under $1 the story chooser's frame allows only moving and closing"
}
expect_chooser_frame openbox "_NET_WM_WINDOW_TYPE_TOOLBAR, _NET_WM_WINDOW_TYPE_DIALOG"
click_main_closes_chooser

# --- a message box over the chooser does not count as leaving it

open_file_menu
xdotool key --clearmodifiers o
wait_until 10 shown 'CHOOSE STORY ' || fail "File, Open did not open the story chooser"
chooser="$(windows_named 'CHOOSE STORY ' | head -n 1)"
xdotool windowactivate --sync "$chooser" >/dev/null 2>&1 || true
# The first story is selected, and it is a sample: "&Delete Story" is refused in a message box.
xdotool key --clearmodifiers alt+d
# Its caption is the program file's name; the search ignores case, so the main window is left out.
box_name="$(basename "$program")"
boxes() { windows_named "$box_name" | grep -vx "$wid"; }
no_box() { ! boxes; }
wait_until 10 boxes || fail "deleting a sample story showed no message box"
# The plain message box is centred on the screen by its own frame, caption included: its centre
# within a pixel of the screen's. Measured until it holds: the box is placed again once the window
# manager has framed it.
screen_w="$(xwininfo -root | sed -n 's/^ *Width: *\([0-9]*\).*/\1/p')"
screen_h="$(xwininfo -root | sed -n 's/^ *Height: *\([0-9]*\).*/\1/p')"
box_outer=""
box_centred() {
    local bx by bw bh
    box_outer="$(outer_of "$(boxes | head -n 1)")"
    read -r bx by bw bh <<<"$box_outer"
    # In doubled coordinates: twice its centre against the screen's size.
    [ $((2 * bx + bw - screen_w)) -le 2 ] && [ $((screen_w - 2 * bx - bw)) -le 2 ] &&
        [ $((2 * by + bh - screen_h)) -le 2 ] && [ $((screen_h - 2 * by - bh)) -le 2 ]
}
# $1 names the box and the window manager in the messages.
expect_centred_box() {
    local bx by bw bh off
    wait_until 3 box_centred || true
    read -r bx by bw bh <<<"$box_outer"
    box_centred ||
        fail "the message box $1, ${bw}x$bh at $bx,$by, is not centred on the ${screen_w}x$screen_h screen"
    off="$(awk -v x=$((2 * bx + bw - screen_w)) -v y=$((2 * by + bh - screen_h)) \
        'BEGIN { printf "%+.1f,%+.1f", x / 2, y / 2 }')"
    echo "x11-check: message box $1 ${bw}x$bh at $bx,$by, its centre off the screen's by $off"
}
expect_centred_box "over the chooser under openbox"
xdotool windowactivate --sync "$(boxes | head -n 1)" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
wait_until 10 no_box || fail "the message box did not go on Enter"
sleep 0.5
shown 'CHOOSE STORY ' || fail "the story chooser closed behind a message box"
[ -f "$work/run/SAMPLEA.DAT" ] || fail "a sample story was deleted"
click_main_closes_chooser

# The ordering message, a box of another size, from the main window; $1 names the window manager.
purchase_box_centred() {
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    wait_until 10 is_active || fail "the main window did not become active under $1"
    xdotool key --clearmodifiers alt+p
    wait_until 10 boxes || fail "Alt+P showed no message box under $1"
    expect_centred_box "\"&Purchase\" under $1"
    xdotool windowactivate --sync "$(boxes | head -n 1)" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    wait_until 10 no_box || fail "the ordering message did not go on Enter under $1"
}
purchase_box_centred openbox

# --- Help from the word list screen keeps the word type box in sight, above the help box

xdotool key --clearmodifiers alt+w
sleep 0.5
xdotool key --clearmodifiers alt+h
wait_until 10 is_colour "$mid_x" "$mid_y" "$green" || fail "Alt+H did not bring back the help box"
# The box stands at 178, 153 of the client area, below the menu bar: a run of its white field,
# which no line of help text gives.
combo_seen() {
    local y mean
    for y in $(seq $((Y + 150)) 2 $((Y + 215))); do
        mean="$(import -window root -crop "90x1+$((X + 185))+$y" +repage -format '%[fx:mean]' info:)"
        if awk -v m="$mean" 'BEGIN { exit !(m > 0.99) }'; then return 0; fi
    done
    return 1
}
combo_seen || fail "the word type box is not to be seen on the help screen"
echo "x11-check: the word type box shows above the help box"

# --- Tab after a command hid the control that had the focus: into the new screen, in its order

# The help box takes the focus from a click; Alt+W hides it. The first Tab reaches the word type
# box, the first in the word list screen's order: a name typed there and "&New Word Type" (Alt+N)
# add the type to the type file.
xdotool mousemove --sync "$mid_x" "$mid_y" click 1
sleep 0.3
xdotool key --clearmodifiers alt+w
sleep 0.5
xdotool key --clearmodifiers Tab
xdotool type --delay 20 zebra
xdotool key --clearmodifiers alt+n
typed_type() { tr -d '\r' <"$work/run/wordtype.w" | grep -qx zebra; }
wait_until 5 typed_type || fail "after Alt+W hid the focused help box, Tab did not reach the word type box"
echo "x11-check: Tab reaches the word type box after Alt+W hid the focused help box"
xdotool key --clearmodifiers alt+h
wait_until 10 is_colour "$mid_x" "$mid_y" "$green" || fail "Alt+H did not bring back the help box"

# --- the editor: Tab leaves the story for "&Save Story" and types no TAB into it

# A new story, "a" typed into it, Tab, "b" and Space: Space on "&Save Story" opens the name dialog,
# and the story saved holds just "a".
open_file_menu
xdotool key --clearmodifiers n
sleep 0.5
xdotool mousemove --sync "$((X + 300))" "$((Y + 200))" click 1
sleep 0.3
xdotool type --delay 20 a
xdotool key --clearmodifiers Tab
xdotool type --delay 20 b
xdotool key --clearmodifiers space
wait_until 10 shown 'Game Name' || fail "Tab from the story did not reach \"&Save Story\""
xdotool windowactivate --sync "$(windows_named 'Game Name' | head -n 1)" >/dev/null 2>&1 || true
sleep 0.3
xdotool type --delay 20 tabtest
xdotool key --clearmodifiers alt+k
wait_until 10 test -f "$work/run/TABTEST.DAT" || fail "the story typed with a Tab was not saved"
[ "$(od -An -c "$work/run/TABTEST.DAT" | tr -d ' ')" = a ] ||
    fail "the story typed with a Tab holds $(od -An -c "$work/run/TABTEST.DAT")"
echo "x11-check: Tab leaves the story for \"&Save Story\" without typing a TAB"
xdotool key --clearmodifiers alt+h
wait_until 10 is_colour "$mid_x" "$mid_y" "$green" || fail "Alt+H did not bring back the help box"

# --- an ordinary sizeable window: smaller and larger than its design, the controls in place

xdotool windowsize --sync "$wid" 400 300 >/dev/null 2>&1 || true
small() { [ "$(xwininfo -id "$wid" | sed -n 's/^ *Width: *\([0-9]*\).*/\1/p')" -le 420 ]; }
wait_until 5 small || fail "the main window cannot be made smaller than its design"
wait_until 5 is_colour "$mid_x" "$mid_y" "$green" || fail "the help box moved when the window was made smaller"
xdotool windowsize --sync "$wid" 800 600 >/dev/null 2>&1 || true
large() { [ "$(xwininfo -id "$wid" | sed -n 's/^ *Width: *\([0-9]*\).*/\1/p')" -ge 780 ]; }
wait_until 5 large || fail "the main window cannot be made larger than its design"
wait_until 5 is_colour "$mid_x" "$mid_y" "$green" || fail "the help box moved when the window was made larger"
echo "x11-check: the main window sizes smaller and larger"

# --- File, Exit from the keyboard ends the program

exit_from_keyboard "the program"

# --- --ask: the words typed, each sent with Enter, fill the story

mkdir "$work/ask"
printf 'noun\r\nverb\r\n' >"$work/ask/wordtype.w"
printf 'dog\r\n' >"$work/ask/wordlist.0"
printf 'jump\r\n' >"$work/ask/wordlist.1"
printf 'The *noun* likes to *verb*.\r\n' >"$work/ask/ASK.DAT"
folder_state() { (cd "$work/ask" && ls -lA --time-style=+%s.%N && cat ./*); }
ask_before="$(folder_state)"
# The program in the folder $1 with the options after it, its window active and measured.
start_in() {
    local folder="$1"
    shift
    (
        cd "$folder"
        export QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
        exec "$program" "$@"
    ) >"$work/program.log" 2>&1 &
    app_pid=$!
    if ! wait_until 20 shown_or_ended Quazzle || ended; then
        fail "no window titled Quazzle appeared with $*"
    fi
    wid="$(windows_named Quazzle | head -n 1)"
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    wait_until 10 is_active || fail "the window did not become active with $*"
    geometry="$(xwininfo -id "$wid")"
    X="$(field 'Absolute upper-left X')" Y="$(field 'Absolute upper-left Y')"
    WIDTH="$(field Width)" HEIGHT="$(field Height)"
}
# The story on the result screen, copied from the box; $1 names it in the message.
story_copied() {
    xdotool mousemove "$((X + 300))" "$((Y + 250))" click 1
    printf '' | xclip -selection clipboard
    xdotool key --clearmodifiers ctrl+a ctrl+c
    wait_until 5 copied || fail "nothing of $1 came through the clipboard"
    xclip -o -selection clipboard | tr -d '\r'
}
start_in "$work/ask" --ask
# The star-word's blue band, right of the entry, below the menu bar: one column read at once.
band_seen() {
    import -window root -crop "1x80+$((X + 420))+$((Y + 140))" +repage -depth 8 txt:- | grep -qi '#0000FF'
}
band_seen && fail "the blue band shows before a play"
xdotool key --clearmodifiers alt+r
wait_until 10 band_seen || fail "Alt+R with --ask did not ask for a word"
xdotool type --delay 20 '  Zebra '
sleep 0.3
shoot "$out/ask.png"
not_blank "$out/ask.png"
xdotool key --clearmodifiers Return
band_seen || fail "the first Enter ended the asking"
xdotool type --delay 20 dance
xdotool key --clearmodifiers Return
wait_until 10 is_colour "$mid_x" "$mid_y" "$white" ||
    fail "the second Enter did not bring up the filled story, found $(pixel "$mid_x" "$mid_y")"
band_seen && fail "the blue band stays on the result screen"
asked="$(story_copied "the asked story")"
[ "$asked" = "The  ZEBRA  likes to  DANCE ." ] || fail "the asked story reads: $asked"
[ "$(folder_state)" = "$ask_before" ] || fail "the asked play changed its folder"
echo "x11-check: --ask filled \"$asked\" with the two words typed"
if [ "$save_docs" -eq 1 ]; then
    cp "$out/ask.png" "$root/docs/screenshot-ask.png"
    echo "x11-check: saved docs/screenshot-ask.png"
fi
exit_from_keyboard "the program started with --ask"

# --- --ask --players: the start screen says so, "&Back" mends an answer, a menu command asks
# first (Escape keeps the play), and the result shows the players' words marked

mkdir "$work/turns"
printf 'noun\r\nverb\r\n' >"$work/turns/wordtype.w"
printf 'dog\r\n' >"$work/turns/wordlist.0"
printf 'jump\r\n' >"$work/turns/wordlist.1"
printf 'The *noun* likes to *verb* and *verb*.\r\n' >"$work/turns/TURNS.DAT"
start_in "$work/turns" --ask --players Ann,Bob
shoot "$out/ask-start.png"
not_blank "$out/ask-start.png"
xdotool key --clearmodifiers alt+r
wait_until 10 band_seen || fail "Alt+R with --ask --players did not ask for a word"
xdotool type --delay 20 zebra
xdotool key --clearmodifiers Return
sleep 0.3
xdotool type --delay 20 dance
xdotool key --clearmodifiers Return
sleep 0.3
# Back to the second question: its answer is in the entry, and is typed over.
xdotool key --clearmodifiers alt+b
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 sing
shoot "$out/ask-turns.png"
not_blank "$out/ask-turns.png"
xdotool key --clearmodifiers Return
sleep 0.3
# A menu command in the middle asks first; Escape says no, and the play goes on.
xdotool key --clearmodifiers alt+l
wait_until 10 shown Confirm || fail "Alt+L in the middle of an asked play asked nothing"
xdotool windowactivate --sync "$(windows_named Confirm | head -n 1)" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Escape
wait_until 10 gone Confirm || fail "Escape did not close the question"
sleep 0.5
shown 'CHOOSE STORY ' && fail "the story chooser opened though the player said no"
band_seen || fail "Escape on the question ended the asked play"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
wait_until 10 is_active || fail "the window did not become active again after the question"
# The last answer left empty: drawn, and marked apart from the typed ones.
xdotool key --clearmodifiers Return
wait_until 10 is_colour "$mid_x" "$mid_y" "$white" ||
    fail "the last answer did not bring up the filled story, found $(pixel "$mid_x" "$mid_y")"
shoot "$out/ask-marked.png"
not_blank "$out/ask-marked.png"
turns="$(story_copied "the story played in turns")"
[ "$turns" = "The  ZEBRA  likes to  SING  and  JUMP ." ] || fail "the story played in turns reads: $turns"
echo "x11-check: --ask --players with Back and a question kept filled \"$turns\""
if [ "$save_docs" -eq 1 ]; then
    cp "$out/ask-turns.png" "$root/docs/screenshot-ask-turns.png"
    cp "$out/ask-marked.png" "$root/docs/screenshot-ask-marked.png"
    echo "x11-check: saved docs/screenshot-ask-turns.png and docs/screenshot-ask-marked.png"
fi
exit_from_keyboard "the program started with --ask --players"

# --- a copy gives the characters the story box holds, no-break spaces too, the README's way

mkdir "$work/copy"
printf 'noun\r\n' >"$work/copy/wordtype.w"
printf 'cat\r\n' >"$work/copy/wordlist.0"
printf 'A\240*noun* sat\240down.\r\n\200\2405\r\n' >"$work/copy/NBSP.DAT"
start_in "$work/copy"
mid_x=$((X + 44)) mid_y=$((Y + 250))
xdotool key --clearmodifiers alt+r
wait_until 10 is_colour "$mid_x" "$mid_y" "$white" ||
    fail "Alt+R did not bring up the story with no-break spaces, found $(pixel "$mid_x" "$mid_y")"
# After a play the keyboard is in the story: Ctrl+A, Ctrl+C, nothing clicked first.
printf '' | xclip -selection clipboard
xdotool key --clearmodifiers ctrl+a ctrl+c
wait_until 5 copied || fail "Ctrl+A, Ctrl+C right after a play copied nothing"
xclip -o -selection clipboard -target UTF8_STRING >"$work/nbsp.txt"
printf 'A\302\240 CAT  sat\302\240down.\n\342\202\254\302\2405\n' >"$work/nbsp.expected"
cmp -s "$work/nbsp.txt" "$work/nbsp.expected" ||
    fail "the copied story is, byte by byte: $(od -An -tx1 "$work/nbsp.txt" | tr -s "\n " " ")"
echo "x11-check: Ctrl+A, Ctrl+C right after a play copied the story with its no-break spaces"
exit_from_keyboard "the program started for the copy"

# --- the plain message box under a window manager of other frames: the program again, fluxbox

command -v fluxbox >/dev/null 2>&1 ||
    { echo "x11-check: fluxbox is missing (scripts/install-deps.sh --x11 installs it)" >&2; exit 77; }
stop "$wm_pid"
mkdir "$work/fluxbox"
HOME="$work/fluxbox" fluxbox >"$work/fluxbox.log" 2>&1 &
wm_pid=$!
wm_named() {
    local check
    check="$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # *//p')"
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME | grep -q "\"$1\""
}
wait_until 10 wm_named Fluxbox || fail "fluxbox did not start"
(
    cd "$work/run"
    export QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
    exec "$program"
) >"$work/program.log" 2>&1 &
app_pid=$!
if ! wait_until 20 shown_or_ended Quazzle || ended; then
    fail "no window titled Quazzle appeared under fluxbox"
fi
wid="$(windows_named Quazzle | head -n 1)"
purchase_box_centred fluxbox
# Fluxbox follows the Motif hints: the dialog's own type, and still a Close.
xdotool key --clearmodifiers alt+l
wait_until 10 shown 'CHOOSE STORY ' || fail "Alt+L did not open the story chooser under fluxbox"
expect_chooser_frame fluxbox "_NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_NORMAL"

echo "x11-check: PASS (screenshots in $out)"
