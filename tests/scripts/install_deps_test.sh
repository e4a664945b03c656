#!/usr/bin/env bash
# install_deps_test.sh SCRIPT - scripts/install-deps, once everything it wants is installed, does
# nothing: no apt-get, no sudo, not a word, exit 0 - for root and for a user who is not root
# (nobody, when the test runs as root), on a machine with one architecture and on one whose
# dpkg knows a second. apt-get and sudo are stand-ins that only record a call; the package
# database is the machine's own. And on a machine with nothing installed, the windows group asks
# for the packages that give the commands the README runs the Windows zip with (wine, unzip).
# The checkout may live where only its owner can go (root's home, a folder of mktemp -d): the
# script runs from a copy in such a private folder, and the other user runs a copy of it from a
# folder everyone can read.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
groups=(run test)
work=$(mktemp -d /tmp/install-deps-test.XXXXXX)
private=$(mktemp -d)
trap 'rm -rf "$work" "$private"' EXIT
cp "$1" "$private/install-deps" || fail "cannot copy $1"
chmod 700 "$private"
chmod 755 "$private/install-deps"
script=$private/install-deps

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

# second_run LABEL STAND_INS SCRIPT [COMMAND PREFIX...]: the script again, wanted to do nothing.
second_run() {
  local label=$1 stand_ins=$2 script=$3
  shift 3
  : >"$work/calls"
  "$@" env PATH="$stand_ins:$PATH" "$script" "${groups[@]}" >"$work/out" 2>&1
  local status=$?
  [[ -s "$work/calls" ]] && fail "$label: called $(cat "$work/calls")"
  [[ -s "$work/out" ]] && fail "$label: said $(cat "$work/out")"
  ((status == 0)) || fail "$label: exit code $status"
  echo "$label: nothing done, exit code 0"
}

if (($(id -u) == 0)); then
  # The private copy is out of nobody's reach, as a private checkout is; nobody runs the same
  # bytes from the shared folder.
  runuser -u nobody -- test -r "$script" && fail "nobody can read $script: not a private folder"
  cp "$script" "$work/install-deps"
  chmod 755 "$work/install-deps"
fi
for machine in "one architecture:$work/one" "a second architecture known:$work/two"; do
  label=${machine%%:*} stand_ins=${machine#*:}
  if (($(id -u) == 0)); then
    second_run "root, $label" "$stand_ins" "$script"
    second_run "nobody, $label" "$stand_ins" "$work/install-deps" runuser -u nobody --
  else
    second_run "$(id -un), $label" "$stand_ins" "$script"
  fi
done

# A machine with nothing installed: dpkg-query knows no package, apt-get records what it is
# asked for, sudo runs what it is given, dpkg answers only the architecture questions.
mkdir "$work/none"
printf '#!/bin/sh\nexit 0\n' >"$work/none/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>%s/calls\nexit 0\n' "$work" >"$work/none/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/none/sudo"
printf '#!/bin/sh\ncase "$1" in --print-*) exec /usr/bin/dpkg "$@" ;; esac\necho "dpkg $*" >>%s/calls\n' \
  "$work" >"$work/none/dpkg"
chmod a+x "$work"/none/*
: >"$work/calls"
PATH="$work/none:$PATH" "$script" windows >"$work/out" 2>&1 || fail "nothing installed, windows: $(cat "$work/out")"
asked=" $(sed -n 's/^apt-get .* install //p' "$work/calls" | tr '\n' ' ') "
# The package that gives a command here, by the package database; where the command is not
# installed yet (make test installs the windows group after these tests), the Debian package of
# the command's own name, which both are.
for command in wine unzip; do
  package=$command how="Debian's package of that name"
  if path=$(command -v "$command"); then
    package=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n1 | cut -d: -f1)
    [[ -n "$package" ]] || fail "no package gives $path"
    how="which gives $path here"
  fi
  [[ "$asked" == *" $package "* || "$asked" == *" $package:"* ]] ||
    fail "install-deps windows does not ask for $package ($command); it asks for:$asked"
  echo "nothing installed, windows: asks for $package for $command, $how"
done
