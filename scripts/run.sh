#!/usr/bin/env bash
# Builds a release Quazzle and starts it in a data folder (default ~/Quazzle).
# The sample stories and word list are copied in only where a file of that
# name is absent: the user's own stories and words must never be overwritten.
#   scripts/run.sh [DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$HOME/Quazzle}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release" -j"$(nproc)" --target quazzle

mkdir -p "$dir"
for src in "$root"/samples/*; do
    [ -f "$src" ] || continue
    dst="$dir/$(basename "$src")"
    if [ ! -e "$dst" ]; then
        cp "$src" "$dst"
    fi
done

cd "$dir"
exec "$root/build/release/app/quazzle"
