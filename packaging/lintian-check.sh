#!/usr/bin/env bash
# Runs Debian's package checker on a package: any error or warning fails, the info tags are
# listed. With --hardened (a package built with the distribution's hardening flags) a hardening
# tag fails too, whatever its level, but for hardening-no-fortify-functions: lintian gives that
# when the program calls no checked (_chk) function, which a fortified build also does when the
# compiler could prove every call's size safe, as it can for every call in quazzle. Installs
# lintian when it is missing; exits 77 when it cannot.
#   packaging/lintian-check.sh [--hardened] PACKAGE.deb
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

hardened=0
case "${1:-}" in --hardened) hardened=1; shift ;; esac
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 [--hardened] PACKAGE.deb" >&2; exit 2; }
deb="$1"

# Large, so only installed when a package is to be checked.
if ! command -v lintian >/dev/null 2>&1; then
    bash "$root/scripts/install-deps.sh" --lintian >&2 || true
    if ! command -v lintian >/dev/null 2>&1; then
        echo "lintian-check: lintian is missing (scripts/install-deps.sh --lintian installs it)" >&2
        exit 77
    fi
fi

log="$(mktemp "${TMPDIR:-/tmp}/quazzle-lintian-XXXXXX")"
trap 'rm -f "$log"' EXIT
# Overrides are not heeded: the package ships none, and none may hide a tag.
rc=0
lintian --fail-on error,warning --display-info --no-override "$deb" >"$log" 2>&1 || rc=$?
# Lintian's remark on being run as root is about lintian, not the package.
tags="$(grep -v '^running with root privileges is not recommended!$' "$log" || true)"
[ -z "$tags" ] || printf '%s\n' "$tags"
case "$rc" in
    0) ;;
    2) echo "lintian-check: FAIL: lintian found errors or warnings in $(basename "$deb")" >&2; exit 1 ;;
    *) echo "lintian-check: FAIL: lintian ended with status $rc" >&2; exit 1 ;;
esac
unhardened="$(grep ' hardening-' <<<"$tags" | grep -v ' hardening-no-fortify-functions ' || true)"
if [ "$hardened" -eq 1 ] && [ -n "$unhardened" ]; then
    echo "lintian-check: FAIL: $(basename "$deb") was built with the hardening flags but lacks some" >&2
    exit 1
fi
info="$(sed -n 's/^I: [^ ]* \([^ ]*\).*/\1/p' <<<"$tags" | sort -u | paste -sd ' ')"
echo "lintian-check: $(basename "$deb"): no error, no warning${info:+; info: $info}"
