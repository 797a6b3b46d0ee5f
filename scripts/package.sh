#!/usr/bin/env bash
# Builds a release Quazzle with the distribution's hardening flags (dpkg-buildflags) and makes its
# Debian package with CPack. The package's dependencies come from the program's shared libraries
# (dpkg-shlibdeps). Checks the package with lintian and prints where it is.
#   scripts/package.sh
# QUAZZLE_BUILD_DIR picks another build directory (default build/package).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUAZZLE_BUILD_DIR:-$root/build/package}"

bash "$root/scripts/install-deps.sh" --package --lintian
# Fortified functions, a strong stack protector, and relocations read-only and bound at start
# (hardening=+all adds the bind-now). Asked from the source tree, so the file prefix map is its.
flag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
# Only the program goes into the package: no tests or benchmarks to build. A warning of the
# hardened build fails it.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUAZZLE_TESTS=OFF -DQUAZZLE_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)"
cmake --build "$build" -j"$(nproc)" --target quazzle
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb="$(ls "$build"/*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Section Depends
bash "$root/packaging/lintian-check.sh" --hardened "$deb"
