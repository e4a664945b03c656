#!/usr/bin/env bash
# decode_consumer against an installed OpenGLutils (a prefix, or a root the Debian packages are
# unpacked into) as a project that decodes images and has no SDL2: pkg-config sees every module
# of this system but sdl2, and the program is built with find_package(OpenGLutils) and
# OpenGLutils::Image, and with `pkg-config OpenGLutils-Image`, then run; neither link line may
# name SDL2.
# Usage: image_consumer.sh PREFIX SOURCE_DIR WORK [FLAGS]   (FLAGS: for compiling and linking)
set -euo pipefail
prefix=$(realpath "$1")
source=$(realpath "$2")
work=$3
flags=${4:-}
rm -rf "$work"
mkdir -p "$work/pkgconfig"
work=$(realpath "$work")
fail() { echo "image consumer: $*" >&2; exit 1; }

# The system's pkg-config folders, sdl2.pc left out.
IFS=: read -ra folders <<<"$(pkg-config --variable pc_path pkg-config)"
for folder in "${folders[@]}"; do
  for pc in "$folder"/*.pc; do
    [[ -e "$pc" && "$(basename "$pc")" != sdl2.pc && ! -e "$work/pkgconfig/$(basename "$pc")" ]] &&
      ln -s "$pc" "$work/pkgconfig/"
  done
done
export PKG_CONFIG_LIBDIR=$work/pkgconfig
! pkg-config --exists sdl2 || fail "sdl2 still found"

exe=$(bash "$source/tests/consumer/consumer_build.sh" package "$source" "$work/cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCONSUMER_IMAGE_ONLY=ON -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags") || fail "decode_consumer does not build with find_package"
link=$(cat "$work/cmake/build/CMakeFiles/decode_consumer.dir/link.txt")
! grep -qi sdl2 <<<"$link" || fail "the CMake link line names SDL2: $link"
"$exe" "$source/tests/consumer" || fail "find_package build: a picture is wrong"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
libs=$(pkg-config --libs OpenGLutils-Image) || fail "pkg-config OpenGLutils-Image"
! grep -qi sdl2 <<<"$libs" || fail "pkg-config OpenGLutils-Image names SDL2: $libs"
# shellcheck disable=SC2046,SC2086
g++ -std=c++17 $flags -o "$work/decode_consumer-pc" "$source/tests/consumer/decode_consumer.cpp" \
  $(pkg-config --cflags OpenGLutils-Image) $libs || fail "decode_consumer does not build with pkg-config"
"$work/decode_consumer-pc" "$source/tests/consumer" || fail "pkg-config build: a picture is wrong"
echo "image consumer: find_package and pkg-config builds without SDL2 decode right pictures"
