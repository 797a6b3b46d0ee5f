#!/usr/bin/env bash
# Builds a release Quazzle and makes its Debian package with CPack. The package's dependencies
# come from the program's shared libraries (dpkg-shlibdeps). Prints where the package is.
#   scripts/package.sh
# QUAZZLE_BUILD_DIR picks another build directory (default build/package).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_BUILD_DIR:-$root/build/package}"

bash "$root/scripts/install-deps.sh" --package
# Only the program goes into the package: no tests or benchmarks to build.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUAZZLE_TESTS=OFF -DQUAZZLE_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target quazzle
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb="$(ls "$build"/*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends
