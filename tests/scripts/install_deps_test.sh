#!/usr/bin/env bash
# install_deps_test.sh SCRIPT - scripts/install-deps, once everything it wants is installed, does
# nothing: no apt-get, no sudo, not a word, exit 0 - for root and for a user who is not root
# (nobody, when the test runs as root), on a machine with one architecture and on one whose
# dpkg knows a second. apt-get and sudo are stand-ins that only record a call; the package
# database is the machine's own.
set -u
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
groups=(run test)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Everything there first, as make test sees to before the tests run.
"$script" "${groups[@]}" >/dev/null || fail "the first run could not install what it wants"

mkdir "$work/one" "$work/two"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>%s/calls\nexit 1\n' "$tool" "$work" >"$work/one/$tool"
  cp "$work/one/$tool" "$work/two/$tool"
done
# dpkg once a second architecture is added: each package is answered for again as i386, here
# removed with its configuration left (which must not count as installed).
cat >"$work/two/dpkg-query" <<'SHIM'
#!/usr/bin/env bash
/usr/bin/dpkg-query "$@" || exit
args=() format_next=""
for a in "$@"; do
  if [[ -n $format_next || $a == -f=* || $a == --showformat=* ]]; then
    f=${a#-f=}; f=${f#--showformat=}
    f=${f//'${Architecture}'/i386}; f=${f//'${db:Status-Abbrev}'/rc }; f=${f//'${Status}'/deinstall ok config-files}
    [[ -n $format_next ]] && a=$f || a="${a%%=*}=$f"
    format_next=""
  elif [[ $a == -f || $a == --showformat ]]; then
    format_next=1
  fi
  args+=("$a")
done
/usr/bin/dpkg-query "${args[@]}"
SHIM
chmod -R a+rX "$work"
chmod a+x "$work"/one/* "$work"/two/*
: >"$work/calls"
chmod 666 "$work/calls"

# second_run LABEL STAND_INS [COMMAND PREFIX...]: the script again, wanted to do nothing.
second_run() {
  local label=$1 stand_ins=$2
  shift 2
  : >"$work/calls"
  "$@" env PATH="$stand_ins:$PATH" "$script" "${groups[@]}" >"$work/out" 2>&1
  local status=$?
  [[ -s "$work/calls" ]] && fail "$label: called $(cat "$work/calls")"
  [[ -s "$work/out" ]] && fail "$label: said $(cat "$work/out")"
  ((status == 0)) || fail "$label: exit code $status"
  echo "$label: nothing done, exit code 0"
}

for machine in "one architecture:$work/one" "a second architecture known:$work/two"; do
  label=${machine%%:*} stand_ins=${machine#*:}
  if (($(id -u) == 0)); then
    second_run "root, $label" "$stand_ins"
    second_run "nobody, $label" "$stand_ins" runuser -u nobody --
  else
    second_run "$(id -un), $label" "$stand_ins"
  fi
done
