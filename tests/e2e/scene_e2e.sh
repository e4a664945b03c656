#!/usr/bin/env bash
# scene_e2e.sh CASE BIN_DIR - the demo's scene as a user sees it, the real program under a private
# Xvfb (640x480, so the window is the whole screen), driven by xdotool, seen through captures.
#   space      Space puts another object on screen; the background stays as it was
#   lighting   L darkens the whole scene (lit, nothing is brighter than 0.19 of its texture with
#              the light's direction still zero); L again brings the unlit frame back exactly
#   arrow      holding Right turns the object while the background stays; on release it stops
#   cubemap    C switches the object's reflection to the cube map (ReflectCube.jpg): the middle
#              changes, the background stays; C again brings the sphere-map frame back exactly.
#              With SCENE_E2E_SAVE set to a folder, both frames are kept there
#   escape     Escape ends the program with exit code 0
#   elsewhere  started from a folder without the images (by its path, then through a symbolic
#              link in another folder): the images beside the executable are loaded, no message
#              box, the same first frame as started in its own folder
#   nobg       run where "BG.jpg" is missing, in the working folder and beside the program (a
#              copy): the JPEG reader's message box "BMP Unit" shows before the window;
#              answered, the program opens its window and keeps running
#   fifobg     the same where "BG.jpg" in the working folder is a FIFO that nobody writes to: no
#              wait for a writer, and the working folder's image is the one taken, though a
#              good one lies beside the program
#   nobgsignal the "BMP Unit" box of nobg, unanswered, then SIGTERM (a kill) and SIGHUP (a
#              logout), one run each: the box goes, the program ends (a clean close on SIGTERM,
#              exit code 0) and the box's text is on the standard error
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xlib.sh"

case_name=$1
bin=$(cd "$2" && pwd)
FRAME_SHIM=${FRAME_SHIM:-$bin/../lib/frame_shim.so}
begin_case

# start_envmap DIR [PROGRAM]: runs the demo (bin/envmap, or PROGRAM) with DIR as its working
# directory (where it looks for its images first), its frames logged (xlib.sh); sets app_pid.
start_envmap() {
  new_frame_log "$work/frames"
  (cd "$1" && frame_log && exec "${2:-$bin/envmap}" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
}

envmap_window() {
  local ids
  ids=$(wait_for_window "$title" 60) || fail "no window titled \"$title\" within 60 s"
  echo "$ids" | head -n1
}

# Waits for a drawn frame (many colours), then for two captures in a row, with frames drawn
# between them, to agree: the scene at rest.
settled() {
  local file=$1 deadline=$((SECONDS + 60)) n=0
  while ((SECONDS < deadline)); do
    capture "$file.a.png"
    wait_frames 2 || fail "no frames drawn after a capture"
    capture "$file"
    n=$(colours "$file")
    if ((n >= 64)) && (($(differing_pixels "$file.a.png" "$file") == 0)); then
      rm -f "$file.a.png"
      return 0
    fi
  done
  fail "no steady frame within 60 s (last capture: $n colours)"
}

# Parts of the screen: the middle, where the objects are, and the strips above and below it,
# which only the background reaches at the start depth.
middle() { convert "$1" -crop 320x320+160+80 +repage "$2"; }
outside() { convert "$1" -crop 640x60+0+0 +repage "$1.top.png"; convert "$1" -crop 640x60+0+420 +repage "$1.bottom.png";
            convert "$1.top.png" "$1.bottom.png" -append "$2"; }
mean() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

# press ID KEY: one press of KEY that the program took, held until its controls saw it and
# released until they saw it up (xlib.sh's hold_frames).
press() { hold_frames "$1" "$2" 1 || fail "the program did not take $2 within 60 s"; }

expect_exit_on_escape() {
  xdotool windowfocus --sync "$1" keydown Escape || fail "xdotool Escape"
  wait_exit "$app_pid" 30 || { xdotool keyup Escape; fail "still running 30 s after Escape went down"; }
  xdotool keyup Escape 2>/dev/null
  app_pid=""
  [[ $EXIT_CODE -eq 0 ]] || fail "exit code $EXIT_CODE after Escape"
  echo "Escape: exit code 0 after $WAITED_MS ms"
}

# answer_box ID: Return on SDL's message box ID once it is mapped (it takes keys from then on),
# again every 2 s until the box has gone.
answer_box() {
  local deadline=$((SECONDS + 60)) again=0
  until xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    ((SECONDS < deadline)) || fail "the box was never mapped"
    sleep 0.05
  done
  while xwininfo -id "$1" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "the box was not answered within 60 s"
    if ((SECONDS >= again)); then
      # It may have gone meanwhile: the loop's test tells.
      xdotool windowfocus --sync "$1" key Return 2>/dev/null
      again=$((SECONDS + 2))
    fi
    sleep 0.05
  done
}

# bmp_unit_box: the id of SDL's box captioned "BMP Unit" (a top-level window named after the
# caption, drawn before the demo's window), once it is there.
bmp_unit_box() {
  local box="" deadline=$((SECONDS + 60))
  while [[ -z "$box" ]] && ((SECONDS < deadline)); do
    box=$(xwininfo -root -children 2>/dev/null | awk '/"BMP Unit"/ {print $1; exit}')
    [[ -z "$box" ]] && sleep 0.1
  done
  [[ -n "$box" ]] || fail "no message box captioned \"BMP Unit\" within 60 s"
  echo "$box"
}

case "$case_name" in
  space)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    settled "$work/cube.png"
    press "$id" space
    settled "$work/next.png"
    middle "$work/cube.png" "$work/m1.png"; middle "$work/next.png" "$work/m2.png"
    outside "$work/cube.png" "$work/o1.png"; outside "$work/next.png" "$work/o2.png"
    changed=$(differing_pixels "$work/m1.png" "$work/m2.png")
    kept=$(differing_pixels "$work/o1.png" "$work/o2.png")
    ((changed > 2000)) || fail "only $changed pixels of the middle changed after Space"
    ((kept == 0)) || fail "$kept pixels of the background changed after Space"
    echo "Space: $changed pixels of the middle changed, the background the same"
    # Five more presses come back to the cube.
    for _ in 1 2 3 4 5; do press "$id" space; done
    settled "$work/again.png"
    back=$(differing_pixels "$work/cube.png" "$work/again.png")
    ((back == 0)) || fail "six presses of Space did not come back to the cube ($back pixels differ)"
    echo "six presses: the cube again"
    expect_exit_on_escape "$id"
    ;;
  lighting)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    settled "$work/unlit.png"
    press "$id" l
    settled "$work/lit.png"
    before=$(mean "$work/unlit.png")
    after=$(mean "$work/lit.png")
    awk -v b="$before" -v a="$after" 'BEGIN { exit !(a < 0.3 * b && a > 0.05 * b) }' ||
      fail "mean brightness $before unlit, $after lit: not about a fifth"
    echo "L: mean brightness $before -> $after"
    press "$id" l
    settled "$work/unlit2.png"
    again=$(differing_pixels "$work/unlit.png" "$work/unlit2.png")
    ((again == 0)) || fail "L twice did not bring the unlit frame back ($again pixels differ)"
    echo "L again: the unlit frame back"
    expect_exit_on_escape "$id"
    ;;
  arrow)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    settled "$work/still.png"
    # Each run of the controls that sees Right held turns the cube by a degree, and the cube
    # looks the same every 90 degrees: the frame log says by how much it turned, so that a turn
    # by whole quarters is not taken for standing still.
    read_frame_log
    from=${#LOG}
    xdotool windowfocus --sync "$id" keydown Right || fail "xdotool keydown Right"
    deadline=$((SECONDS + 60))
    until read_frame_log; taken=${LOG:from}; taken=${taken//-/}; ((${#taken} >= 2)); do
      ((SECONDS < deadline)) || { xdotool keyup Right; fail "the program did not take Right within 60 s"; }
      sleep 0.005
    done
    capture "$work/held.png"
    xdotool keyup Right
    read_frame_log
    up=${#LOG}
    until read_frame_log; [[ ${LOG:up} == *-* ]]; do
      ((SECONDS < deadline)) || fail "the program did not take the release of Right within 60 s"
      sleep 0.005
    done
    outside "$work/still.png" "$work/o1.png"; outside "$work/held.png" "$work/o2.png"
    kept=$(differing_pixels "$work/o1.png" "$work/o2.png")
    ((kept == 0)) || fail "$kept pixels of the background changed while Right was held"
    taken=${LOG:from}; taken=${taken//-/}; turned=${#taken}
    echo "Right held for $turned frames, the background the same"
    # A whole number of quarters: one more short turn.
    while ((turned % 90 == 0)); do
      hold_frames "$id" Right 1 || fail "the program did not take Right within 60 s"
      turned=$((turned + HELD))
    done
    settled "$work/stopped.png"  # two captures in a row, frames apart, agree once the key is up
    middle "$work/still.png" "$work/m1.png"; middle "$work/stopped.png" "$work/m2.png"
    moved=$(differing_pixels "$work/m1.png" "$work/m2.png")
    ((moved > 1000)) || fail "the object ended where it started, turned by $turned degrees ($moved pixels of the middle differ)"
    echo "released: the object stands still, turned by $turned degrees ($moved pixels of the middle differ from the start)"
    expect_exit_on_escape "$id"
    ;;
  cubemap)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    press "$id" space; press "$id" space; press "$id" space  # the sphere
    settled "$work/sphere.png"
    press "$id" c
    settled "$work/cube.png"
    middle "$work/sphere.png" "$work/m1.png"; middle "$work/cube.png" "$work/m2.png"
    outside "$work/sphere.png" "$work/o1.png"; outside "$work/cube.png" "$work/o2.png"
    changed=$(differing_pixels "$work/m1.png" "$work/m2.png")
    kept=$(differing_pixels "$work/o1.png" "$work/o2.png")
    ((changed > 2000)) || fail "only $changed pixels of the middle changed after C"
    ((kept == 0)) || fail "$kept pixels of the background changed after C"
    echo "C: $changed pixels of the middle changed, the background the same"
    if [[ -n "${SCENE_E2E_SAVE:-}" ]]; then cp "$work/sphere.png" "$work/cube.png" "$SCENE_E2E_SAVE/"; fi
    press "$id" c
    settled "$work/back.png"
    back=$(differing_pixels "$work/sphere.png" "$work/back.png")
    ((back == 0)) || fail "C twice did not bring the sphere-map frame back ($back pixels differ)"
    echo "C again: the sphere-map frame back"
    expect_exit_on_escape "$id"
    ;;
  escape)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    settled "$work/first.png"
    expect_exit_on_escape "$id"
    ;;
  elsewhere)
    start_xvfb 640x480x24 || fail "Xvfb"
    start_envmap "$bin"
    id=$(envmap_window)
    settled "$work/own.png"
    expect_exit_on_escape "$id"
    mkdir "$work/empty" "$work/link"
    ln -s "$bin/envmap" "$work/link/envmap"
    for program in "$bin/envmap" "$work/link/envmap"; do
      start_envmap "$work/empty" "$program"
      # The loader's box for an image it cannot find would come before the window.
      deadline=$((SECONDS + 60))
      until xdotool search --onlyvisible --name "$(regex_quote "$title")" >/dev/null 2>&1; do
        xwininfo -root -children | grep -q '"BMP Unit"' && fail "$program from an empty folder: a \"BMP Unit\" box"
        ((SECONDS < deadline)) || fail "$program from an empty folder: no window within 60 s"
        sleep 0.1
      done
      id=$(envmap_window)
      settled "$work/elsewhere.png"
      differ=$(differing_pixels "$work/own.png" "$work/elsewhere.png")
      ((differ == 0)) || fail "$program from an empty folder: $differ pixels differ from the run in its own folder"
      echo "$program from an empty folder: the frame of the run in its own folder, no box"
      expect_exit_on_escape "$id"
    done
    ;;
  nobg|fifobg)
    start_xvfb 640x480x24 || fail "Xvfb"
    mkdir "$work/run"
    cp "$bin/Reflect.jpg" "$work/run/"
    program=$bin/envmap
    if [[ $case_name == fifobg ]]; then
      mkfifo "$work/run/BG.jpg" || fail "mkfifo"
    else
      cp "$bin/envmap" "$work/run/" && program=$work/run/envmap
    fi
    start_envmap "$work/run" "$program"
    box=$(bmp_unit_box)
    if xdotool search --onlyvisible --name "$(regex_quote "$title")" >/dev/null 2>&1; then
      fail "the demo's window is visible while the box is up"
    fi
    echo "message box \"BMP Unit\" shown"
    answer_box "$box"
    id=$(envmap_window)
    # Frames drawn: the loads are over, and any other box would have come before them.
    wait_frames 2 || fail "no frames drawn after the box was answered"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the box was answered"
    n=$(xwininfo -root -children | grep -c '"BMP Unit"')
    ((n == 0)) || fail "another box came up"
    if grep -qv 'XDG_RUNTIME_DIR' "$work/stderr"; then fail "the message went to stderr as well"; fi
    capture "$work/frame.png"
    echo "answered: the window is up and the program runs ($(colours "$work/frame.png") colours on screen)"
    expect_exit_on_escape "$id"
    ;;
  nobgsignal)
    start_xvfb 640x480x24 || fail "Xvfb"
    mkdir "$work/run"
    cp "$bin/Reflect.jpg" "$bin/envmap" "$work/run/"
    # signal|the exit code the program ends with: SDL turns SIGTERM into a close request; SIGHUP
    # keeps its default, which ends the process by the signal.
    for entry in "TERM|0" "HUP|$((128 + $(kill -l HUP)))"; do
      signal=${entry%%|*}
      start_envmap "$work/run" "$work/run/envmap"
      box=$(bmp_unit_box)
      until xwininfo -id "$box" 2>/dev/null | grep -q 'Map State: IsViewable'; do sleep 0.05; done
      kill -s "$signal" "$app_pid"
      wait_exit "$app_pid" 30 || fail "SIG$signal with the box up: still running 30 s later"
      app_pid=""
      [[ $EXIT_CODE -eq ${entry#*|} ]] || fail "SIG$signal with the box up: exit code $EXIT_CODE, not ${entry#*|}"
      n=$(xwininfo -root -children | grep -c '"BMP Unit"')
      ((n == 0)) || fail "SIG$signal: the box is still on the screen after the program ended"
      grep -q '^BMP Unit: ' "$work/stderr" || fail "SIG$signal: the box's text is not on the standard error"
      echo "SIG$signal with the box up: the box gone, the program ended in $WAITED_MS ms (exit code $EXIT_CODE)"
    done
    ;;
  *)
    echo "usage: scene_e2e.sh space|lighting|arrow|escape|elsewhere|nobg|fifobg|nobgsignal BIN_DIR" >&2
    exit 2
    ;;
esac
exit 0
