#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them: every play row against its floor (the probe and
# the read of each word file, and the story laid out), in this process and with each play and
# floor in a process of its own; the typical plays; and the start-up and peak memory against the
# program's windows as designed in plain Qt widgets (offscreen, and on a virtual X server of its
# own when Xvfb is there: to the first map and to the first paint). A summary with every ratio and
# its target comes last. Arguments go straight to the benchmark binary
# (e.g. --benchmark_filter=Start-up). QUAZZLE_BUILD_DIR picks another build directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_BUILD_DIR:-$root/build/release}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-deps.sh" xvfb || echo "bench: no Xvfb; the start-up rows run offscreen only" >&2
# QUAZZLE_BENCH=ON needs Google Benchmark: the configure step fails without it.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUAZZLE_BENCH=ON
cmake --build "$build" -j"$(nproc)" --target quazzle_bench

xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
if [ -n "${QUAZZLE_BENCH_DISPLAY:-}" ]; then
    echo "bench: the X11 rows on display $QUAZZLE_BENCH_DISPLAY, as QUAZZLE_BENCH_DISPLAY gives it" >&2
elif command -v Xvfb >/dev/null 2>&1; then
    # The first display number from :90 on that is free and on which an Xvfb of our own comes up:
    # others may be starting servers on this machine at the same time.
    for n in $(seq 90 120); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
            export QUAZZLE_BENCH_DISPLAY=":$n"
            echo "bench: the X11 rows on display :$n (an Xvfb of the bench's own)" >&2
            break
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [ -n "${QUAZZLE_BENCH_DISPLAY:-}" ] || echo "bench: no Xvfb came up on :90 to :120; the start-up rows run offscreen only" >&2
fi

cd "$root"
"$build/bench/quazzle_bench" "$@"
