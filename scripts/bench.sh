#!/usr/bin/env bash
# Benchmarks need an optimised build; arguments go straight to the benchmark
# binary (e.g. --benchmark_filter=Fill).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release" -j"$(nproc)" --target quazzle_bench

cd "$root"
exec "$root/build/release/bench/quazzle_bench" "$@"
