#!/usr/bin/env bash
# textured_quad under a private Xvfb: a picture of four coloured quarters (red top left, green
# top right, blue bottom left, white bottom right), drawn through LoadTexture in a 3.3 core
# context, comes out upright, each quarter's middle its colour.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 32x32 xc:'#ff0000' xc:'#00ff00' +append "$work/top.png"
convert -size 32x32 xc:'#0000ff' xc:'#ffffff' +append "$work/bottom.png"
convert "$work/top.png" "$work/bottom.png" -append "PNG24:$work/quarters.png"
xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" "$program" "$work/quarters.png" "$work/shot.ppm"
# The frame is 256 x 256 after a 15-byte header "P6\n256 256\n255\n".
pixel() { od -An -tu1 -j $((15 + ($2 * 256 + $1) * 3)) -N3 "$work/shot.ppm" | xargs; }
status=0
for check in "64 64 255 0 0" "192 64 0 255 0" "64 192 0 0 255" "192 192 255 255 255"; do
  read -r x y r g b <<<"$check"
  got=$(pixel "$x" "$y")
  if [[ $got != "$r $g $b" ]]; then
    echo "FAIL: pixel $x,$y is '$got', not '$r $g $b'"
    status=1
  fi
done
[[ $status == 0 ]] && echo "ok: the four quarters upright"
exit $status
