#!/usr/bin/env bash
# Reading aloud in the real window, heard: the program on a virtual X server under openbox, its
# sound into a null sink of a PulseAudio server of this run's own, recorded with parec. A long
# story (SAMPLEA's text over and over, as long as a story may be) is played, "Read Aloud" chosen
# from the story box's context menu, and after a random 1-12 s the reading is stopped, by "Stop
# Reading" or by leaving the screen for Help. Each trial prints the time from the command to the
# first sound, the sound heard after the stop, and whether the program is still there; the last
# line sums them up. Not part of the suite: a trial takes about 20 s.
#   scripts/speech-soak.sh [TRIALS]        (default 10; half stop, half leave)
# QUAZZLE_BUILD_DIR picks the build (default build/release, made when missing).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_BUILD_DIR:-$root/build/release}"
trials="${1:-10}"
bash "$root/scripts/install-deps.sh" --x11 --media python3
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target quazzle quazzle_media >/dev/null
program="$build/app/quazzle"

work="$(mktemp -d)"
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/folder"

# The one story, the sample word list.
cp "$root"/samples/wordtype.w "$root"/samples/wordlist.* "$work/folder/"
python3 - "$root/samples/SAMPLEA.DAT" "$work/folder/LONG.DAT" <<'PY'
import sys
text = open(sys.argv[1], 'rb').read()
story = b''
while len(story) + len(text) < 32000:
    story += text
open(sys.argv[2], 'wb').write(story)
PY

# One trial: "stop" or "leave" after $2 seconds; prints its line.
trial() {
    local how="$1" after="$2" app rec trec tread tstop alive=no
    # A sound server, an X server and a window manager of the trial's own: nothing of one trial's
    # reading is left for the next.
    local servers=()
    rm -rf "$work/pulse" "$work/xdg" "$work/display"
    mkdir -p "$work/pulse/run" "$work/xdg"
    chmod 700 "$work/pulse/run" "$work/xdg"
    HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse/run" XDG_CONFIG_HOME="$work/pulse/config" \
        pulseaudio --system=false --daemonize=no -n --use-pid-file=false --exit-idle-time=-1 \
        --disallow-module-loading \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/pulse.sock" \
        -L "module-null-sink sink_name=quazzle rate=16000 channels=1" >"$work/pulse.log" 2>&1 &
    servers+=($!)
    export PULSE_SERVER="unix:$work/pulse/pulse.sock"
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    servers+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/display")" XDG_RUNTIME_DIR="$work/xdg"
    openbox --sm-disable >/dev/null 2>&1 &
    servers+=($!)
    sleep 1
    (cd "$work/folder" && QT_QPA_PLATFORM=xcb exec "$program") >"$work/app.log" 2>&1 &
    app=$!
    local id=""
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --name '^Quazzle$' 2>/dev/null | head -n 1)" && [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 1.5
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key --clearmodifiers alt+r
    sleep 2
    trec=$(date +%s%N)
    parec -d quazzle.monitor --raw --format=s16le --rate=16000 --channels=1 --latency-msec=20 \
        >"$work/heard.raw" &
    rec=$!
    sleep 1
    # The context menu ends with the story's three commands: "Read Aloud" (or "Stop Reading") first.
    xdotool key --clearmodifiers Menu
    sleep 0.4
    xdotool key Up Up Up
    sleep 0.2
    tread=$(date +%s%N)
    xdotool key Return
    sleep "$after"
    if [ "$how" = leave ]; then
        tstop=$(date +%s%N)
        xdotool key --clearmodifiers alt+h
    else
        xdotool key --clearmodifiers Menu
        sleep 0.4
        xdotool key Up Up Up
        sleep 0.2
        tstop=$(date +%s%N)
        xdotool key Return
    fi
    sleep 4
    if kill -0 "$app" 2>/dev/null; then alive=yes; fi
    kill -INT "$rec" 2>/dev/null || true
    wait "$rec" 2>/dev/null || true
    kill "$app" "${servers[@]}" 2>/dev/null || true
    wait "$app" "${servers[@]}" 2>/dev/null || true
    python3 - "$work/heard.raw" "$trec" "$tread" "$tstop" "$alive" "$how" "$after" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
trec, tread, tstop = (int(x) / 1e9 for x in sys.argv[2:5])
n = len(data) // 2
samples = struct.unpack('<%dh' % n, data[:n * 2])
window = 320  # 20 ms
loud = [trec + i / 16000.0 for i in range(0, n - window, window)
        if sum(x * x for x in samples[i:i + window]) / window > 300 * 300]
first = [t for t in loud if t >= tread]
before = [t for t in loud if tread <= t < tstop]
after = [t for t in loud if t >= tstop]
print("%s at %s s: first sound %s, %.1f s heard before the command (the last %s before it), sound after it %s, program %s" % (
    sys.argv[6], sys.argv[7],
    "%.2f s" % (first[0] - tread) if first else "never",
    len(before) * window / 16000.0,
    "%.2f s" % (tstop - before[-1]) if before else "none",
    "%.2f s" % (after[-1] - tstop + 0.02) if after else "none",
    "there" if sys.argv[5] == "yes" else "GONE"))
PY
}

for i in $(seq "$trials"); do
    how=stop
    [ $((i % 2)) -eq 0 ] && how=leave
    trial "$how" $((RANDOM % 12 + 1))
done | tee "$work/trials.txt"
echo "speech-soak: $trials trials; program gone after $(grep -c 'program GONE' "$work/trials.txt" || true);" \
    "sound after the command in $(grep -c 'sound after it [0-9]' "$work/trials.txt" || true)"
