#!/usr/bin/env bash
# Builds a release Quazzle and starts it in a data folder (default ~/Quazzle, the folder the
# desktop menu uses too). The program makes the folder if it is missing and gives the folder it
# made the sample stories and starter word list; it never overwrites a file that is there.
#   scripts/run.sh [DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release" -j"$(nproc)" --target quazzle

if [ $# -gt 0 ]; then
    exec "$root/build/release/app/quazzle" "$1"
fi
exec "$root/build/release/app/quazzle" --user-folder
