#!/usr/bin/env bash
# Builds the play benchmarks optimised and runs them; arguments go straight to the benchmark
# binary (e.g. --benchmark_filter=Typical). QUAZZLE_BUILD_DIR picks another build directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_BUILD_DIR:-$root/build/release}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUAZZLE_BENCH=ON
if grep -q '^benchmark_DIR:PATH=.*NOTFOUND' "$build/CMakeCache.txt"; then
    echo "bench: Google Benchmark was not found (libbenchmark-dev)" >&2
    exit 1
fi
cmake --build "$build" -j"$(nproc)" --target quazzle_bench

cd "$root"
exec "$build/bench/quazzle_bench" "$@"
