#!/usr/bin/env bash
# The consumer against an installed OpenGLutils: installs BUILD into a fresh prefix, configures
# and builds tests/consumer on its own with only that prefix to find the package in, runs it,
# and checks the pkg-config file gives the same libraries.
# Usage: consumer_installed.sh BUILD_DIR SOURCE_DIR [FLAGS]   (FLAGS: for compiling and linking)
set -euo pipefail
build=$1
source=$2
flags=${3:-}
work=$build/consumer-installed
rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/consumer" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
cmake --build "$work/build" -j 2 >"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }
"$work/build/consumer" "$source/tests/consumer"

for f in bin/envmap bin/texdump lib/envmap/envmap lib/envmap/Reflect.jpg lib/envmap/ReflectCube.jpg lib/envmap/BG.jpg include/OpenGLutils.h include/OpenGLutils/GLHeaders.h \
         lib/cmake/OpenGLutils/OpenGLutilsConfig.cmake lib/cmake/OpenGLutils/EmbedResources.cmake; do
  [[ -e $work/prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
# The demo beside its images, bin/envmap a link to it.
[[ "$(readlink -f "$work/prefix/bin/envmap")" == "$(readlink -f "$work/prefix/lib/envmap/envmap")" ]] ||
  { echo "bin/envmap is not a link to lib/envmap/envmap"; exit 1; }
# No window or event code goes with the module: the core's calls are not in its libraries.
if nm -C "$work/prefix"/lib/libOpenGLutils*.a 2>/dev/null | grep -qE ' T (CreateWindowExA|PeekMessageA|SDL_CreateWindow)'; then
  echo "the installed libraries define window or event calls"; exit 1
fi
# pkg-config: a plain compile and link of the same program, its resource made by the installed
# embedding script.
export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
cmake -DIN="$source/tests/consumer/swatch.bmp" -DOUT="$work/swatch.cpp" -DNAME=swatch -DTYPE=BMP \
  -DIDENT=swatch -P "$work/prefix/lib/cmake/OpenGLutils/embed_file.cmake"
# shellcheck disable=SC2046,SC2086
g++ -std=c++17 $flags -o "$work/consumer-pc" "$source/tests/consumer/consumer.cpp" "$work/swatch.cpp" \
  $(pkg-config --cflags --libs OpenGLutils)
"$work/consumer-pc" "$source/tests/consumer" || { echo "pkg-config build: a texture is wrong"; exit 1; }
echo "installed package: CMake and pkg-config consumers load right textures"
