#!/usr/bin/env bash
# Debug build with sanitizers, then the whole test suite. The offscreen Qt
# platform lets the widget tests run without a display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh" --x11 --wayland --package
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUAZZLE_SANITIZE=ON
cmake --build "$root/build/asan" -j"$(nproc)"

rc=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build/asan" --output-on-failure -j"$(nproc)" || rc=$?
exit "$rc"
