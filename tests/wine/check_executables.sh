#!/usr/bin/env bash
# check_executables.sh OBJDUMP FORMAT KIND:EXE... - each EXE is a Windows executable of FORMAT
# (pei-i386: PE32, Intel 80386; pei-x86-64: PE32+, x86-64) for the subsystem KIND (gui or
# console) that imports system DLLs only, so that it starts from a folder that holds nothing
# else. Prints what it found for each; exits 1 at the first executable that differs.
set -u
objdump=$1 format=$2
shift 2
case "$format" in
  pei-i386) magic='010b' ;;
  pei-x86-64) magic='020b' ;;
  *) echo "check_executables.sh: unknown format $format" >&2; exit 2 ;;
esac
# What every Windows has: the Win32 API, WGL and GLU, and the C runtime.
system_dlls=" kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll msvcrt.dll "

for arg in "$@"; do
  kind=${arg%%:*} exe=${arg#*:}
  case "$kind" in
    gui) subsystem='00000002' ;;
    console) subsystem='00000003' ;;
    *) echo "check_executables.sh: unknown subsystem $kind" >&2; exit 2 ;;
  esac
  name=$(basename "$exe")
  headers=$("$objdump" -p "$exe" 2>&1) || { echo "FAIL: $name: objdump: $headers"; exit 1; }
  grep -q "file format $format\$" <<<"$headers" ||
    { echo "FAIL: $name: $(grep -m1 'file format' <<<"$headers")"; exit 1; }
  grep -Eq "^Magic[[:space:]]+$magic" <<<"$headers" ||
    { echo "FAIL: $name: $(grep -m1 '^Magic' <<<"$headers"), not $magic"; exit 1; }
  grep -Eq "^Subsystem[[:space:]]+$subsystem" <<<"$headers" ||
    { echo "FAIL: $name: $(grep -m1 '^Subsystem' <<<"$headers"), not $kind"; exit 1; }
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
  [[ -n "$dlls" ]] || { echo "FAIL: $name: no imports found"; exit 1; }
  for dll in $dlls; do
    [[ "$system_dlls" == *" $dll "* ]] || { echo "FAIL: $name: imports $dll, not a system DLL"; exit 1; }
  done
  echo "$name: $format, $kind, imports $(echo $dlls)"
done
