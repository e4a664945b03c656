#!/usr/bin/env bash
# Builds tests/consumer on its own, taking OpenGLutils in one way (FROM: package, subdirectory,
# fetchcontent; see tests/consumer/CMakeLists.txt), in WORK/build; prints the consumer's path
# (decode_consumer's with -DCONSUMER_IMAGE_ONLY=ON; in the other builds it lies beside the
# consumer).
# fetchcontent gets a copy of the source tree's files (no build folders) at WORK/envmap-source,
# as a project fetches a local checkout.
# Usage: consumer_build.sh FROM SOURCE_DIR WORK [CMAKE_ARGS...]
set -euo pipefail
from=$1
source=$(realpath "$2")
work=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
location=$source
if [[ "$from" == fetchcontent ]]; then
  location=$work/envmap-source
  mkdir -p "$location"
  (cd "$source" && find . -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' ! -name dist \
     -exec cp -a {} "$location/" \;)
fi
cmake -S "$source/tests/consumer" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DOPENGLUTILS_FROM="$from" -DOPENGLUTILS_SOURCE="$location" "$@" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j 2 >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
for exe in "$work/build/consumer" "$work/build/consumer.exe" "$work/build/decode_consumer" \
           "$work/build/decode_consumer.exe"; do
  [[ -f "$exe" ]] && { echo "$exe"; exit 0; }
done
echo "consumer_build.sh: no consumer in $work/build" >&2
exit 1
