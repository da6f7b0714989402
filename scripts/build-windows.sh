#!/usr/bin/env bash
# Cross-builds the 64-bit Windows deliverables on Debian 12 (installs what it
# needs first): Lumeth.vst3 and Lumeth.exe, and the Windows test programs,
# in build-windows/ (or $LUMETH_WIN_BUILD_DIR). The static libraries they
# link are built once from Debian's source packages into $WIN_PREFIX
# (build-windows-prefix/ beside the build when unset) and rebuilt only when
# a version changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMETH_WIN_BUILD_DIR:-"$root/build-windows"}
prefix=${WIN_PREFIX:-"$(dirname "$build")/build-windows-prefix"}
jobs=${LUMETH_JOBS:-6}

"$root/scripts/setup-debian.sh"

# The cross compilers, Wine for the tests, and Debian's source packages.
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
src_list=/etc/apt/sources.list.d/lumeth-deb-src.sources
packages=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
          wine wine64 dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! apt-cache showsrc fftw3 2>/dev/null | grep -q '^Version:'; then
    if [ ! -e "$src_list" ]; then
        $sudo_cmd tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    fi
    $sudo_cmd apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$root/cmake/windows-deps.sh" "$prefix" "$jobs"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DWIN_PREFIX="$prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 "$@"
cmake --build "$build" -j"$jobs"

vst3="$build/plugin/Lumeth_artefacts/Release/VST3/Lumeth.vst3"
exe="$build/plugin/Lumeth_artefacts/Release/Standalone/Lumeth.exe"
for f in "$vst3/Contents/x86_64-win/Lumeth.vst3" "$exe"; do
    [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }
done
echo "VST3 bundle: $vst3"
echo "Standalone:  $exe"
