#!/usr/bin/env bash
# The consumer as a Windows developer builds it, with the mingw-w64 compiler of the toolchain
# file TOOLCHAIN; the programs' paths go into WORK/programs, for wine_tests.sh consumer to run
# under Wine:
#   sdk            BUILD's Development component installed into a folder, as the SDK zip holds
#                  it: the consumer built with find_package(OpenGLutils) against it, and with
#                  nothing but the compiler and its pkg-config file (decode_consumer with
#                  OpenGLutils-Image's, the archives of giflib and libwebp on its line alone);
#                  once more with the target
#                  property OpenGLutils_SHARED_RUNTIME, which must import the runtime DLLs
#   subdirectory   the source tree taken in with add_subdirectory (the static runtime reaches
#   fetchcontent   the consumer through the targets), or with FetchContent from a local path
# decode_consumer is built beside the consumer each time. Each executable imports system DLLs
# only (check_executables.sh).
# Usage: windows_consumer.sh sdk|subdirectory|fetchcontent BUILD SOURCE_DIR WORK TOOLCHAIN
#        OBJDUMP FORMAT [CMAKE_ARGS...]   (CMAKE_ARGS: the build's libjpeg, libpng and zlib)
set -euo pipefail
from=$1
build=$(realpath "$2")
source=$(realpath "$3")
work=$4
toolchain=$5
objdump=$6
format=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
triple=$(basename "$toolchain" .cmake)
programs=()

if [[ "$from" == sdk ]]; then
  sdk=$work/sdk
  cmake --install "$build" --component Development --prefix "$sdk" >"$work/install.log"
  for f in include/OpenGLutils.h include/OpenGLutils/Image.h lib/libOpenGLutils.a lib/libjpeg.a \
           lib/libpng.a lib/libz.a lib/libgif.a lib/libwebp.a lib/libwebpdemux.a lib/libzstd.a \
           lib/cmake/OpenGLutils/OpenGLutilsConfig.cmake lib/pkgconfig/OpenGLutils.pc \
           lib/pkgconfig/OpenGLutils-Image.pc; do
    [[ -f "$sdk/$f" ]] || { echo "not in the SDK: $f"; exit 1; }
  done
  [[ ! -e "$sdk/bin" ]] || { echo "the SDK holds programs: $(ls "$sdk/bin")"; exit 1; }
  # The cross build's own way to a package outside its sysroot: OpenGLutils_DIR.
  programs+=("$(bash "$here/consumer_build.sh" package "$source" "$work/cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOpenGLutils_DIR="$sdk/lib/cmake/OpenGLutils")")
  programs+=("$(dirname "${programs[-1]}")/decode_consumer.exe")
  # pkg-config: one compile and link with the compiler alone; the resource through windres.
  mkdir -p "$work/pc"
  printf 'swatch BMP "%s"\n' "$source/tests/consumer/swatch.bmp" >"$work/pc/swatch.rc"
  "$triple-windres" "$work/pc/swatch.rc" -O coff -o "$work/pc/swatch.o"
  compiler=$(command -v "$triple-g++-win32" || command -v "$triple-g++")
  # shellcheck disable=SC2046
  "$compiler" -std=c++17 -O2 -o "$work/pc/consumer-pc.exe" "$source/tests/consumer/consumer.cpp" \
    "$work/pc/swatch.o" $(PKG_CONFIG_PATH="$sdk/lib/pkgconfig" PKG_CONFIG_LIBDIR=/nonexistent \
    pkg-config --cflags --libs OpenGLutils)
  programs+=("$work/pc/consumer-pc.exe")
  # shellcheck disable=SC2046
  "$compiler" -std=c++17 -O2 -o "$work/pc/decode_consumer-pc.exe" \
    "$source/tests/consumer/decode_consumer.cpp" $(PKG_CONFIG_PATH="$sdk/lib/pkgconfig" \
    PKG_CONFIG_LIBDIR=/nonexistent pkg-config --cflags --libs OpenGLutils-Image)
  programs+=("$work/pc/decode_consumer-pc.exe")
  # A target that asks for the runtime DLLs (OpenGLutils_SHARED_RUNTIME) gets them: it imports
  # GCC's runtime DLLs, which the check refuses.
  shared=$(bash "$here/consumer_build.sh" package "$source" "$work/shared" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOpenGLutils_DIR="$sdk/lib/cmake/OpenGLutils" \
    -DCONSUMER_SHARED_RUNTIME=ON)
  refused=$(bash "$source/tests/wine/check_executables.sh" "$objdump" "$format" "console:$shared" || true)
  grep -qE "FAIL: consumer\.exe: imports lib(gcc_s|stdc\+\+)[^ ]*\.dll" <<<"$refused" ||
    { echo "OpenGLutils_SHARED_RUNTIME: the consumer does not import the runtime DLLs: $refused"; exit 1; }
  echo "OpenGLutils_SHARED_RUNTIME ON: $(sed -n 's/^FAIL: consumer\.exe: //p' <<<"$refused" | head -n1)"
else
  programs+=("$(bash "$here/consumer_build.sh" "$from" "$source" "$work/cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@")")
  programs+=("$(dirname "${programs[-1]}")/decode_consumer.exe")
fi

checks=()
for program in "${programs[@]}"; do
  checks+=("console:$program")
done
bash "$source/tests/wine/check_executables.sh" "$objdump" "$format" "${checks[@]}"
printf '%s\n' "${programs[@]}" >"$work/programs"
