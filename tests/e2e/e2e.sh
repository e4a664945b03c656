#!/usr/bin/env bash
# e2e.sh CASE BIN_DIR [PROGRAM] - runs the real programs under a private Xvfb and checks what a user sees.
#   window     one window with the exact title, 640x480 at the top-left corner of a larger
#              screen (the switch to 640x480 is refused there), frames presented and changing
#              as a key is held; Escape ends it with exit code 0
#   fullscreen on a 640x480 screen the window covers it; Escape ends it with exit code 0
#   altf4      Alt+F4 ends it with exit code 0
#   nodisplay  with no display (none set, a server that is not there, a driver that shows
#              nothing) the window is refused: one stderr line, exit code 0
#   closedstreams  started without descriptors 1 and 2 (and then 0, 1 and 2), as some launchers
#              start programs, with libGL's debug lines on (LIBGL_DEBUG=verbose): each one it
#              lacked is /dev/null, frames are drawn, Escape ends it with exit code 0
#   keys       the key probe (PROGRAM) gets virtual-key codes, characters and system keys; Alt+F4 closes
#   sdl-x11    the SDL backend's tests (PROGRAM) under a real X server (double buffering included)
#   wayland    on a Wayland compositor (weston's X11 backend, nested in Xvfb) with no X display
#              of its own: frames drawn, Space steps to the next object, Escape ends it with 0
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xlib.sh"

# In a sanitizer build, what leaks at exit here belongs to the system libraries SDL and Mesa
# load (D-Bus, GL drivers already unloaded, so not even nameable); the program's own code is
# leak-checked by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

case_name=$1
bin=$(cd "$2" && pwd)
program=${3:-}
FRAME_SHIM=${FRAME_SHIM:-$bin/../lib/frame_shim.so}
begin_case

# Runs envmap from its own folder (the images are there), its frames logged (xlib.sh); sets
# app_pid.
start_envmap() {
  new_frame_log "$work/frames"
  (cd "$bin" && frame_log && exec ./envmap >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
}

# The window's id, once it is there (the program may take a while to load its textures).
envmap_window() {
  local ids
  ids=$(wait_for_window "$title" 60) || fail "no window titled \"$title\" within 60 s"
  [[ $(echo "$ids" | wc -l) -eq 1 ]] || fail "more than one window titled \"$title\": $ids"
  echo "$ids"
}

# send_and_expect_exit WINDOW KEY: presses KEY (xdotool's name, "alt+F4" too) on the window
# and holds it until the program ends, as a user would: the loop polls the key table between
# frames, so a press and release that both fall between two frames is rightly never seen.
# Wants exit code 0 (within 30 s, which only bounds a hang).
send_and_expect_exit() {
  local id=$1 key=$2
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before $key was pressed"
  xdotool windowfocus --sync "$id" keydown "$key" || fail "xdotool could not press $key"
  wait_exit "$app_pid" 30 || fail "still running 30 s after $key went down"
  xdotool keyup "$key"
  app_pid=""
  [[ $EXIT_CODE -eq 0 ]] || fail "exit code $EXIT_CODE after $key"
  echo "ended $WAITED_MS ms after $key went down, exit code 0"
}

geometry_of() {
  xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w);
    gsub(/ /, "", h); print w "x" h "+" x "+" y}'
}

# Waits until the window's part of the screen shows a drawn scene (many colours).
wait_for_frame() {
  local deadline=$((SECONDS + 60)) n=0
  while ((SECONDS < deadline)); do
    capture "$1" 640x480+0+0
    n=$(colours "$1")
    ((n >= 64)) && { echo "a presented frame: $n colours"; return 0; }
    sleep 0.1
  done
  fail "the window never showed a drawn frame (last capture: $n colours)"
}

case "$case_name" in
  window)
    start_xvfb 1024x768x24 || fail "Xvfb"
    start_envmap
    id=$(envmap_window)
    name=$(xdotool getwindowname "$id")
    [[ "$name" == "$title" ]] || fail "title is \"$name\""
    geometry=$(geometry_of "$id")
    [[ "$geometry" == "640x480+0+0" ]] || fail "window geometry $geometry, not 640x480+0+0"
    children=$(xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1/p')
    [[ "$children" == "1" ]] || fail "$children top-level windows, not 1"
    if grep -qv 'XDG_RUNTIME_DIR' "$work/stderr"; then fail "the program said something"; fi
    wait_for_frame "$work/first.png"
    # Frames keep coming: holding Right turns the object, a degree for every frame's controls
    # that see it held; the cube looks the same every 90 degrees, so a turn by whole quarters
    # is made once more.
    turned=0
    while ((turned % 90 == 0)); do
      hold_frames "$id" Right 2 || fail "the program did not take Right within 60 s"
      turned=$((turned + HELD))
    done
    wait_frames 2 || fail "no frames drawn after Right was let go"
    capture "$work/turned.png" 640x480+0+0
    changed=$(differing_pixels "$work/first.png" "$work/turned.png")
    ((changed > 1000)) || fail "only $changed pixels changed after Right was held for $turned frames"
    echo "$changed pixels changed after Right was held for $turned frames"
    send_and_expect_exit "$id" Escape
    ;;
  fullscreen)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap
    id=$(envmap_window)
    geometry=$(geometry_of "$id")
    [[ "$geometry" == "640x480+0+0" ]] || fail "window geometry $geometry, not the whole 640x480 screen"
    wait_for_frame "$work/first.png"
    send_and_expect_exit "$id" Escape
    ;;
  altf4)
    start_xvfb 1024x768x24 || fail "Xvfb"
    start_envmap
    id=$(envmap_window)
    wait_for_frame "$work/first.png"
    send_and_expect_exit "$id" alt+F4
    ;;
  closedstreams)
    # Without the mend the X connection takes descriptor 1 or 2: libGL's lines go into its
    # protocol stream, and the program hangs in its last X call after Escape.
    start_xvfb 1024x768x24 || fail "Xvfb"
    for closed in "1 2" "0 1 2"; do
      cd "$bin" || fail "no $bin"
      if [[ $closed == "1 2" ]]; then
        LIBGL_DEBUG=verbose ./envmap >&- 2>&- &
      else
        LIBGL_DEBUG=verbose ./envmap <&- >&- 2>&- &
      fi
      app_pid=$!
      cd - >/dev/null
      id=$(envmap_window)
      wait_for_frame "$work/first.png"
      for fd in $closed; do
        target=$(readlink "/proc/$app_pid/fd/$fd")
        [[ "$target" == /dev/null ]] || fail "started without $closed: descriptor $fd is $target, not /dev/null"
      done
      echo "started without $closed: each is /dev/null"
      send_and_expect_exit "$id" Escape
    done
    ;;
  nodisplay)
    # Where no display answers, SDL would fall back to a driver that shows nothing; the window
    # is refused instead. Each way: one stderr line, exit code 0, at once.
    absent=200
    while [[ -e /tmp/.X11-unix/X$absent || -e /tmp/.X$absent-lock ]]; do absent=$((absent + 1)); done
    for setting in "none:-u DISPLAY" "absent server:DISPLAY=:$absent" \
                   "dummy driver:-u DISPLAY SDL_VIDEODRIVER=dummy"; do
      label=${setting%%:*}
      cd "$bin" || fail "no $bin"
      # shellcheck disable=SC2086  # the setting is env's own arguments
      env -u WAYLAND_DISPLAY ${setting#*:} ./envmap >"$work/stdout" 2>"$work/stderr" &
      app_pid=$!
      cd - >/dev/null
      wait_exit "$app_pid" 10 || fail "$label: still running after 10 s"
      app_pid=""
      [[ $EXIT_CODE -eq 0 ]] || fail "$label: exit code $EXIT_CODE"
      grep -v 'XDG_RUNTIME_DIR' "$work/stderr" >"$work/said"
      [[ "$(cat "$work/said")" == "Error: Window Creation Error." ]] || fail "$label: stderr: $(cat "$work/said")"
      echo "$label: one line, $(cat "$work/said"), exit code 0 after $WAITED_MS ms"
    done
    ;;
  keys)
    start_xvfb 1024x768x24 || fail "Xvfb"
    "$program" >"$work/stdout" 2>"$work/stderr" &
    app_pid=$!
    # A loaded machine (a sanitizer build, many tests at once) is slow at every step: each wait
    # below is for what the next step needs, and its limit only bounds a failure.
    id=$(wait_for_window "envmap key probe" 30) || fail "no key probe window"
    xdotool windowfocus --sync "$id" || fail "focus"
    # The probe takes keys once its window has the keyboard focus: F2 until one arrives.
    deadline=$((SECONDS + 20))
    until grep -q '^KEYUP 71' "$work/stdout"; do
      ((SECONDS < deadline)) || fail "no key reached the probe within 20 s"
      xdotool key F2
      sleep 0.1
    done
    xdotool key --delay 40 a shift+a 1 Up Down Left Right Prior Next space Escape F1 F12 F10 alt+x alt+F4
    wait_exit "$app_pid" 30 || fail "the key probe was not closed by Alt+F4"
    app_pid=""
    [[ $EXIT_CODE -eq 0 ]] || fail "key probe exit code $EXIT_CODE"
    # The lines after the last F2's release (a second F2 may have been sent before one got through).
    awk '/^KEYUP 71/ { n = NR } { line[NR] = $0 } END { for (i = n + 1; i <= NR; ++i) print line[i] }' \
      "$work/stdout" | grep -E '^(KEYDOWN|SYSKEYDOWN|CLOSE)' >"$work/got"
    cat >"$work/want" <<'WANT'
KEYDOWN 41
KEYDOWN 10
KEYDOWN 41
KEYDOWN 31
KEYDOWN 26
KEYDOWN 28
KEYDOWN 25
KEYDOWN 27
KEYDOWN 21
KEYDOWN 22
KEYDOWN 20
KEYDOWN 1B
KEYDOWN 70
KEYDOWN 7B
SYSKEYDOWN 79
SYSKEYDOWN 12 alt
SYSKEYDOWN 58 alt
SYSKEYDOWN 12 alt
SYSKEYDOWN 73 alt
CLOSE
WANT
    diff -u "$work/want" "$work/got" >&2 || fail "key messages differ"
    ups=$(grep -cE '^(KEYUP|SYSKEYUP)' "$work/stdout")
    echo "key messages as expected ($ups key-ups)"
    ;;
  wayland)
    command -v weston >/dev/null || fail "weston is not installed (scripts/install-deps test)"
    start_xvfb 640x480x24 || fail "Xvfb"
    runtime="$work/runtime"
    mkdir -m 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --shell=kiosk-shell.so --socket=envmap \
      --width=640 --height=480 --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    end_case_hook() { kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }
    deadline=$((SECONDS + 30))
    until [[ -S "$runtime/envmap" ]]; do
      ((SECONDS < deadline)) || { cat "$work/weston.log" >&2; fail "weston did not start within 30 s"; }
      kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log" >&2; fail "weston ended"; }
      sleep 0.05
    done
    output=$(xwininfo -root -children | awk '/"Weston Compositor/ {print $1; exit}')
    [[ -n "$output" ]] || fail "no weston output window"
    cd "$bin" || fail "no $bin"
    env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=envmap ./envmap >"$work/stdout" 2>"$work/stderr" &
    app_pid=$!
    cd - >/dev/null
    wait_for_frame "$work/first.png"
    # Keys reach the demo through weston's seat, which takes them from its X window, and go to
    # the surface that the shell made active: a click on the demo makes sure it is.
    xdotool windowfocus --sync "$output" mousemove --window "$output" 320 240 click 1 || fail "xdotool click"
    capture "$work/first.png" 640x480+0+0
    # Space shows another object.
    changed=$(hold_until_changed "$output" space "$work/first.png" "$work/next.png" 2000) ||
      fail "only $changed pixels changed while Space was held"
    echo "Space: $changed pixels changed"
    send_and_expect_exit "$output" Escape
    ;;
  sdl-x11)
    start_xvfb 1024x768x24 || fail "Xvfb"
    # Notices would block on a real display: those are tested without one.
    "$program" --gtest_filter='-SdlNotice.*' || fail "SDL backend tests under X"
    ;;
  *)
    echo "usage: e2e.sh window|fullscreen|altf4|nodisplay|keys|sdl-x11|wayland BIN_DIR" >&2
    exit 2
    ;;
esac
exit 0
