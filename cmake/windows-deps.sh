#!/usr/bin/env bash
# Builds the static Windows libraries Lumeth links, from Debian's source
# packages, into a prefix (the first argument) with the MinGW-w64 toolchain.
# Debian ships no Windows builds of them. Each library is rebuilt only when
# its source package's version or this recipe changes (a stamp per library
# in <prefix>/stamps).
#
#   cmake/windows-deps.sh <prefix> [jobs]
set -euo pipefail

prefix=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-6}
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/mingw-w64-x86_64.cmake"
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)
host=x86_64-w64-mingw32
export WIN_PREFIX="$prefix"
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib

mkdir -p "$prefix/src" "$prefix/stamps"

# Unpacks Debian's source package $1 (patches applied) into src/, once per
# version, and prints its folder.
unpack() {
    local pkg=$1 version dir
    version=$(source_version "$pkg")
    dir="$prefix/src/$pkg-${version//[:~]/_}"
    if [ ! -d "$dir" ]; then
        local tmp
        tmp=$(mktemp -d "$prefix/src/.get-XXXXXX")
        (cd "$tmp" && apt-get source -q "$pkg=$version" >/dev/null)
        local unpacked
        unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
        mv "$unpacked" "$dir"
        rm -rf "$tmp"
    fi
    echo "$dir"
}

source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

# Runs "build_$1 <source folder>" unless the stamp says this version and
# recipe are already in the prefix.
library() {
    local pkg=$1 fn=$2 want
    want="$(source_version "$pkg") $recipe"
    if [ "$(cat "$prefix/stamps/$pkg" 2>/dev/null)" = "$want" ]; then
        return
    fi
    echo "== $pkg $(source_version "$pkg")"
    local src
    src=$(unpack "$pkg")
    rm -rf "$prefix/work/$pkg"
    mkdir -p "$prefix/work/$pkg"
    "$fn" "$src" "$prefix/work/$pkg" > "$prefix/work/$pkg.log" 2>&1 || {
        tail -40 "$prefix/work/$pkg.log"
        echo "building $pkg failed; the whole log is $prefix/work/$pkg.log" >&2
        exit 1
    }
    echo "$want" > "$prefix/stamps/$pkg"
}

cmake_lib() {
    local src=$1 work=$2
    shift 2
    cmake -S "$src" -B "$work" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@"
    cmake --build "$work" -j"$jobs"
    cmake --install "$work"
}

# Single precision (the engine's), with the SIMD kernels picked at run time;
# FFTW's own aligned allocator, since MinGW's malloc is only 16-byte aligned.
build_fftw() {
    (cd "$2" && "$1/configure" --host=$host --prefix="$prefix" --enable-float --enable-sse2 --enable-avx \
        --disable-shared --enable-static --with-our-malloc --disable-fortran --disable-doc \
        && make -j"$jobs" && make install)
}

build_ogg() { cmake_lib "$1" "$2" -DINSTALL_DOCS=OFF; }

build_vorbis() { cmake_lib "$1" "$2"; }

# FLAC's headers mark their functions dllimport unless FLAC__NO_DLL is set:
# its pkg-config file carries the definition to whoever links it statically.
build_flac() {
    cmake_lib "$1" "$2" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
        -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF
    sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DFLAC__NO_DLL/' "$prefix/lib/pkgconfig/flac.pc"
    grep -q FLAC__NO_DLL "$prefix/lib/pkgconfig/flac.pc"
}

build_png() {
    cmake_lib "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
}

# JUCE's loader defines JPEG_INTERNALS, so jpeglib.h includes jpegint.h,
# which Debian's own package installs and the upstream build does not.
# It also names jpeglib's "boolean" inside the namespace it includes the
# header in; under MinGW the header leaves that type to <rpcndr.h> when
# Windows' headers came first, so the copy in the prefix declares it always
# (the same unsigned char the library itself was built with).
build_jpeg() {
    cmake_lib "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DWITH_JAVA=OFF
    install -m 644 "$1/jpegint.h" "$prefix/include/jpegint.h"
    sed -i 's/^#ifndef __RPCNDR_H__ .*$/#if !defined(__RPCNDR_H__) || defined(__MINGW32__)/' "$prefix/include/jconfig.h"
    grep -q 'defined(__MINGW32__)' "$prefix/include/jconfig.h"
}

# The C library's single-precision exp, exp2, log, log2, log10, pow, sin, cos,
# sincos and atan2, with their helpers, from musl's sources. MinGW's own are
# x87 code, five to fifteen times slower than Linux's C library; musl's are
# the same algorithms as that library's for exp, exp2, log, log2 and pow
# (equal to the last bit) and within one unit in the last place for the
# rest. CMakeLists.txt links them last, ahead of MinGW's. MinGW defines
# sincos, sincosf and sincosl in one object, so all three come from here.
math_functions="expf exp2f exp2f_data logf logf_data log2f log2f_data log10f powf powf_data sinf cosf
    sincosf __sindf __cosdf __rem_pio2f __rem_pio2_large atan2f atanf
    sincos __sin __cos __rem_pio2 sincosl __sinl __cosl __rem_pio2l
    __math_divzerof __math_invalidf __math_oflowf __math_uflowf __math_xflowf"
build_math() {
    local src=$1 work=$2 f
    # The two system headers of musl's that MinGW lacks.
    mkdir -p "$work/include"
    printf '#define __LITTLE_ENDIAN 1234\n#define __BIG_ENDIAN 4321\n#define __BYTE_ORDER __LITTLE_ENDIAN\n' \
        > "$work/include/endian.h"
    : > "$work/include/features.h"
    for f in $math_functions; do
        $CC -O2 -std=gnu99 -ffp-contract=off -frounding-math -Dhidden= -I"$work/include" \
            -I"$src/src/internal" -I"$src/arch/generic" -c "$src/src/math/$f.c" -o "$work/$f.o"
    done
    rm -f "$prefix/lib/libmusl-math.a"
    $AR rcs "$prefix/lib/libmusl-math.a" "$work"/*.o
}

build_googletest() { cmake_lib "$1" "$2" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF; }

library fftw3 build_fftw
library libogg build_ogg
library libvorbis build_vorbis
library flac build_flac
library libpng1.6 build_png
library libjpeg-turbo build_jpeg
library googletest build_googletest
library musl build_math
rm -rf "$prefix/work"
