#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them: every play row against its floor (the probe and
# the read of each word file, and the story laid out), in this process and with each play and
# floor in a process of its own; the typical plays; and the start-up and peak memory against a
# bare Qt window (offscreen, and on a virtual X server when Xvfb is there). A summary with every
# ratio and its target comes last. Arguments go straight to the benchmark binary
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
if command -v Xvfb >/dev/null 2>&1 && [ -z "${QUAZZLE_BENCH_DISPLAY:-}" ]; then
    # The first free display number from :90 on.
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            for _ in $(seq 50); do
                [ -e "/tmp/.X11-unix/X$n" ] && break
                sleep 0.1
            done
            if [ -e "/tmp/.X11-unix/X$n" ]; then export QUAZZLE_BENCH_DISPLAY=":$n"; fi
            break
        fi
    done
fi

cd "$root"
"$build/bench/quazzle_bench" "$@"
