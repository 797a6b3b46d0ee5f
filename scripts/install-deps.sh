#!/usr/bin/env bash
# Installs the Debian packages Quazzle needs, but only the ones that are missing,
# so a machine that is already set up pays nothing for running this again.
#   scripts/install-deps.sh [--x11] [--wayland] [--package] [--lintian] [--format] [--media] [PKG...]
# With no PKG the default build set is used; --x11 adds what the GUI tests need, --wayland what
# the Wayland check needs, --package what the Debian package and the install checks need,
# --lintian Debian's package checker (large: the package check asks for it only when it runs),
# --format what checks the layout of the source, --media what the checks of a story read aloud
# (a sound server of their own, its recorder, a sound measurer, the desktop's speech service with
# its espeak-ng voice on a session bus of their own) and of its PDF file need.
set -euo pipefail

# libxcb1-dev: the chooser sets its X11 window type itself. Debian's text-to-speech CMake package
# asks for the QML integration's, which qt6-declarative-dev brings; the flite voice reads a story
# aloud where no speech service runs.
default_pkgs=(cmake g++ make qt6-base-dev libgl-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev
              fonts-dejavu-core qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin
              qt6-speech-speechd-plugin)
# Two window managers of different frames: openbox for the real-window check, fluxbox for its
# message box once more.
x11_pkgs=(xvfb xdotool xclip imagemagick openbox fluxbox x11-utils)
wayland_pkgs=(qt6-wayland weston imagemagick)
# CPack's DEB generator needs file and dpkg-shlibdeps (dpkg-dev); groff checks the man page.
package_pkgs=(dpkg-dev file desktop-file-utils appstream groff-base)
lintian_pkgs=(lintian)
format_pkgs=(clang-format)
media_pkgs=(pulseaudio pulseaudio-utils sox poppler-utils speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
            dbus-daemon)

want_x11=0 want_wayland=0 want_package=0 want_lintian=0 want_format=0 want_media=0
pkgs=()
for arg in "$@"; do
    case "$arg" in
        --x11) want_x11=1 ;;
        --wayland) want_wayland=1 ;;
        --package) want_package=1 ;;
        --lintian) want_lintian=1 ;;
        --format) want_format=1 ;;
        --media) want_media=1 ;;
        -h|--help)
            echo "usage: $0 [--x11] [--wayland] [--package] [--lintian] [--format] [--media] [PKG...]"
            exit 0 ;;
        -*) echo "$0: unknown option: $arg" >&2; exit 2 ;;
        *) pkgs+=("$arg") ;;
    esac
done
if [ "${#pkgs[@]}" -eq 0 ]; then
    pkgs=("${default_pkgs[@]}")
fi
if [ "$want_x11" -eq 1 ]; then
    pkgs+=("${x11_pkgs[@]}")
fi
if [ "$want_wayland" -eq 1 ]; then
    pkgs+=("${wayland_pkgs[@]}")
fi
if [ "$want_package" -eq 1 ]; then
    pkgs+=("${package_pkgs[@]}")
fi
if [ "$want_lintian" -eq 1 ]; then
    pkgs+=("${lintian_pkgs[@]}")
fi
if [ "$want_format" -eq 1 ]; then
    pkgs+=("${format_pkgs[@]}")
fi
if [ "$want_media" -eq 1 ]; then
    pkgs+=("${media_pkgs[@]}")
fi

# The groups share a few names; each is asked about once.
mapfile -t pkgs < <(printf '%s\n' "${pkgs[@]}" | awk '!seen[$0]++')

missing=()
for pkg in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "install-deps: all ${#pkgs[@]} packages already installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
