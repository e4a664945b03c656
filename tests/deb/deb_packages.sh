#!/usr/bin/env bash
# The Debian packages of BUILD (CPack's DEB generator, as `make deb` makes them), checked as a
# Debian user and developer meets them: envmap and libopenglutils-dev, each with Debian's
# basics (copyright and changelog.gz in /usr/share/doc/NAME, nothing outside /usr, no build
# path), envmap's Depends on the Debian libraries its programs link (dpkg-shlibdeps) and the
# -dev package's on their -dev packages; both unpacked (dpkg-deb -x) into a scratch root, where
# texdump runs, the demo lies beside its images, and tests/consumer builds against the root
# with find_package and with pkg-config, and loads right textures.
# Usage: deb_packages.sh BUILD_DIR SOURCE_DIR WORK   (or deb_packages.sh --check DEB... : the
# checks of the packages alone, as `make deb` runs them)
set -euo pipefail
fail() {
  echo "FAIL: $*"
  exit 1
}

# check_deb DEB NAME: the basics of one package.
check_deb() {
  local deb=$1 name=$2 paths
  [[ "$(dpkg-deb -f "$deb" Package)" == "$name" ]] || fail "$deb is not the package $name"
  paths=$(dpkg-deb -c "$deb" | awk '{print $6}')
  local outside
  outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$paths" || true)
  [[ -z "$outside" ]] || fail "$name: files outside /usr: $(echo $outside)"
  for file in copyright changelog.gz; do
    grep -qx "\./usr/share/doc/$name/$file" <<<"$paths" || fail "$name has no /usr/share/doc/$name/$file"
  done
  local root=$work/contents-$name
  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  head -n1 "$root/usr/share/doc/$name/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "$name: copyright is not machine-readable"
  grep -q '^License: MIT$' "$root/usr/share/doc/$name/copyright" || fail "$name: copyright names no licence"
  zcat "$root/usr/share/doc/$name/changelog.gz" | head -n1 |
    grep -q "^$name ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium$" ||
    fail "$name: changelog does not begin with this version: $(zcat "$root/usr/share/doc/$name/changelog.gz" | head -n1)"
  # No file carries the path it was built in (the build folder, the source).
  if [[ -n "${build:-}" ]] && grep -rlF "$build/" "$root" | grep -v '\.a$' | grep -q .; then
    fail "$name: files hold the build path: $(grep -rlF "$build/" "$root" | grep -v '\.a$' | head -3)"
  fi
  echo "$name: $(dpkg-deb -f "$deb" Version), $(wc -l <<<"$paths") entries, all under /usr"
}

if [[ "${1:-}" == --check ]]; then
  shift
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for deb in "$@"; do
    check_deb "$deb" "$(dpkg-deb -f "$deb" Package)"
  done
  exit 0
fi

build=$(realpath "$1")
source=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs") >"$work/cpack.log" 2>&1 ||
  { tail -n 30 "$work/cpack.log"; fail "cpack"; }
program=$(ls "$work"/debs/envmap_*.deb)
dev=$(ls "$work"/debs/libopenglutils-dev_*.deb)
check_deb "$program" envmap
check_deb "$dev" libopenglutils-dev

# Depends: the program's from the libraries it links (GL through GLVND's libOpenGL); the -dev
# package's as declared.
names() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*//; s/ //g' | sed '/^$/d' | sort -u; }
depends=$(dpkg-deb -f "$program" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libjpeg62-turbo libpng16-16 libglu1-mesa libopengl0; do
  names "$depends" | grep -qxF "$library" || fail "envmap does not depend on $library: $depends"
done
dev_depends=$(dpkg-deb -f "$dev" Depends)
for library in libgl-dev libglu1-mesa-dev libjpeg-dev libpng-dev libsdl2-dev; do
  names "$dev_depends" | grep -qxF "$library" || fail "libopenglutils-dev does not depend on $library"
done
# Every package named exists here (a misspelt name would leave apt nothing to install).
for package in $(names "$depends, $dev_depends"); do
  apt-cache show "$package" >/dev/null 2>&1 || fail "no Debian package $package"
done
echo "Depends: envmap: $depends"
echo "Depends: libopenglutils-dev: $dev_depends"

# Both unpacked into one scratch root, as apt would install them.
root=$work/root
dpkg-deb -x "$program" "$root"
dpkg-deb -x "$dev" "$root"
[[ "$("$root/usr/bin/texdump" --version)" == "texdump $(dpkg-deb -f "$program" Version | sed 's/-[0-9]*$//')" ]] ||
  fail "texdump --version: $("$root/usr/bin/texdump" --version)"
[[ -f "$root/usr/lib/envmap/Reflect.jpg" && -f "$root/usr/lib/envmap/ReflectCube.jpg" &&
   -f "$root/usr/lib/envmap/BG.jpg" && -x "$root/usr/lib/envmap/envmap" ]] ||
  fail "the demo is not beside its images in /usr/lib/envmap"
[[ "$(readlink "$root/usr/bin/envmap")" == ../lib/envmap/envmap ]] || fail "/usr/bin/envmap is not a link to the demo"

exe=$(bash "$source/tests/consumer/consumer_build.sh" package "$source" "$work/consumer" \
  -DCMAKE_PREFIX_PATH="$root/usr") || fail "the consumer does not build against the packages' root"
"$exe" "$source/tests/consumer" || fail "the consumer against the packages' root: a texture is wrong"
cmake -DIN="$source/tests/consumer/swatch.bmp" -DOUT="$work/swatch.cpp" -DNAME=swatch -DTYPE=BMP \
  -DIDENT=swatch -P "$root/usr/lib/cmake/OpenGLutils/embed_file.cmake"
# shellcheck disable=SC2046
g++ -std=c++17 -o "$work/consumer-pc" "$source/tests/consumer/consumer.cpp" "$work/swatch.cpp" \
  $(PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" pkg-config --cflags --libs OpenGLutils) ||
  fail "the consumer does not build with the -dev package's pkg-config file"
"$work/consumer-pc" "$source/tests/consumer" || fail "the pkg-config consumer: a texture is wrong"
echo "packages: envmap and libopenglutils-dev unpacked; the consumer loads right textures"
