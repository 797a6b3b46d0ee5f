#!/usr/bin/env bash
# The whole test suite: the tracked C++ files checked against .clang-format, then a debug build with
# sanitizers, in which a warning fails the build, and every test, headless where it can be (Qt's
# offscreen platform) and in a virtual X server and a headless Wayland compositor where it drives
# real windows. Fails when either fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh" --x11 --wayland --package --format --media

format_rc=0
git -C "$root" ls-files -z '*.cpp' '*.h' | (cd "$root" && xargs -0 clang-format --dry-run -Werror) || format_rc=$?
if [ "$format_rc" -ne 0 ]; then
    echo "test: files differ from .clang-format (clang-format -i puts them right)" >&2
fi

cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUAZZLE_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$root/build/asan" -j"$(nproc)"

rc=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build/asan" --output-on-failure -j"$(nproc)" || rc=$?
[ "$rc" -ne 0 ] || rc="$format_rc"
exit "$rc"
