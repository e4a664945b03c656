#!/usr/bin/env bash
# decode_info against libjpeg's own djpeg: the same samples, byte for byte, for the demo's images;
# and its header-only line agrees with the decoded size.
set -euo pipefail
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for image in "$@"; do
  info=$("$program" "$image")
  decoded=$("$program" "$image" "$work/out.pam")
  [[ $info == "$decoded" ]] || { echo "FAIL: '$info' against '$decoded'"; exit 1; }
  read -r width height channels < <(sed -E 's/.*, ([0-9]+) x ([0-9]+), ([0-9]+) channels/\1 \2 \3/' <<<"$info")
  bytes=$((width * height * channels))
  djpeg -pnm "$image" >"$work/reference.pnm"
  if ! cmp <(tail -c "$bytes" "$work/out.pam") <(tail -c "$bytes" "$work/reference.pnm"); then
    echo "FAIL: $image differs from djpeg's decode"
    exit 1
  fi
  echo "ok: $info"
done
