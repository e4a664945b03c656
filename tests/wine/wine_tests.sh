#!/usr/bin/env bash
# wine_tests.sh CASE [ARGS] - the Win32 program under Wine (prefix WINEPREFIX of WINEARCH win32
# or win64, loader ENVMAP_WINE, ENVMAP_WINESERVER), each case on its own private Xvfb.
#   prefix                 makes WINEPREFIX afresh (the other cases need it)
#   texture TEST IMAGES    the texture test program (TEST) in a folder holding IMAGES' files,
#                          twice: the second run finds the folder as the first left it
#   texdump TEXDUMP IMAGES texdump.exe: a file and a resource that --embed adds, level 0 as
#                          djpeg decodes the JPEG; a missing resource: its box on stderr, exit 1;
#                          /?, --help, --version; the no-texture line, an escaped name, the
#                          reason for an OUT not written; a run killed while its copy with
#                          resources runs, whose copy the next run removes; Ctrl+C during the
#                          write of OUT, which leaves neither OUT nor a file beside it
#   nonascii TEXDUMP ENVMAP IMAGES
#                          both programs copied into a folder named in Cyrillic and Japanese:
#                          texdump.exe loads a file of a Cyrillic name, from the file and through
#                          --embed's copy of itself, whose message names the missing resource as
#                          given (the manifest's UTF-8 code page, kept in the copy); envmap.exe
#                          started there draws its textured frames and ends with Escape
#   depth8 TEST IMAGES     the same program on an 8-bit screen: the JPEG component's default
#   answers PROGRAM DIR    format_answers.exe over the new formats' fixtures in DIR: the lines
#                          of DIR/ANSWERS, as the Linux build gives them
#   window ENVMAP          one window with the exact title, 640x480 at the top-left corner of a
#                          larger screen, frames presented; Space, L and C (the cube map, read
#                          at that press) each change the picture, without a box; Escape ends
#                          it with exit code 0
#   altf4 ENVMAP           Alt+F4 ends it with exit code 0
#   elsewhere ENVMAP       started in a folder without the images (cd /tmp && wine .../envmap.exe),
#                          from where it was built and from a folder of a non-ASCII name: the
#                          ones beside the program are loaded, no box, frames drawn
#   nobg ENVMAP            without BG.jpg in the working folder or beside the program (a copy):
#                          one "BMP Unit" box, answered, then the program runs on until Escape,
#                          exit code 0
#   consumer PROGRAM DIR   tests/consumer's program built for Windows, given DIR (its
#                          swatch.bmp): every texture right, exit code 0
#   nopixelformat ENVMAP   an 8-bit screen has no OpenGL pixel format: one "Error" box, then
#                          the program ends by itself with exit code 0
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/xlib.sh"

case_name=$1
shift
begin_case
: "${WINEPREFIX:?}" "${WINEARCH:?}" "${ENVMAP_WINE:?}" "${ENVMAP_WINESERVER:?}"
export WINEPREFIX WINEARCH
# Wine says nothing but the text of each message box it shows (its msgbox trace), which the
# cases read back.
export WINEDEBUG=-all,+msgbox

# Ends this case's Wine session: its processes and its wineserver, which belongs to this
# case's display.
end_wine() {
  "$ENVMAP_WINESERVER" -k 2>/dev/null
  "$ENVMAP_WINESERVER" -w 2>/dev/null
}

end_case_hook() { end_wine; }

# start_program DIR PROGRAM [ARGS]: runs PROGRAM under Wine in DIR; sets app_pid.
start_program() {
  local dir=$1
  shift
  end_wine  # a session left by an earlier case would still be on that case's display
  (cd "$dir" && exec "$ENVMAP_WINE" "$@" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
}

# The demo's cases that wait for frames add Wine's trace of each SwapBuffers (trace+wgl: its
# trace lines only, on stderr beside the boxes' texts).
trace_frames() { export WINEDEBUG=$WINEDEBUG,trace+wgl; }

# wait_swaps N: until the program has made N more SwapBuffers calls (traced as each begins: of
# N, the last N - 1 were presented after this began), 60 s at the most.
swaps() { grep -c ':trace:wgl:glxdrv_wglSwapBuffers' "$work/stderr"; }
wait_swaps() {
  local target deadline=$((SECONDS + 60))
  target=$(($(swaps) + $1))
  until (($(swaps) >= target)); do
    ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

# The texts of the message boxes shown so far, one a line, as Wine's trace quotes them.
box_texts() { sed -n 's/^.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$work/stderr"; }

# expect_one_box CAPTION TEXT: waits for the one message box, checks its caption and text and
# answers it with Return.
expect_one_box() {
  local id
  id=$(wait_for_window "$1" 60) || fail "no message box captioned \"$1\" within 60 s"
  [[ $(echo "$id" | wc -l) -eq 1 ]] || fail "more than one box captioned \"$1\""
  [[ -z $(xdotool search --onlyvisible --name "$(regex_quote "$title")" 2>/dev/null) ]] ||
    fail "the main window is visible while the box is up"
  local texts
  texts=$(box_texts)
  [[ "$texts" == "$2" ]] || fail "box texts: [$texts], not [$2]"
  xdotool windowfocus --sync "$id" key Return || fail "xdotool could not answer the box"
  echo "one \"$1\" box: $texts; answered"
}

# The program's window, once it is there (the first start in a new session takes seconds).
main_window() {
  local ids
  ids=$(wait_for_window "$title" 60) || fail "no window titled \"$title\" within 60 s"
  [[ $(echo "$ids" | wc -l) -eq 1 ]] || fail "more than one window titled \"$title\": $ids"
  echo "$ids"
}

geometry_of() {
  xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w);
    gsub(/ /, "", h); print w "x" h "+" x "+" y}'
}

# The mapped top-level windows larger than 1x1 (Wine keeps 1x1 helper windows of its own).
visible_windows() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    xwininfo -id "$id" | awk '/Map State: IsViewable/ {v=1} /^ *Width/ {w=$2} /^ *Height/ {h=$2}
      END {if (v && (w > 1 || h > 1)) print "'"$id"'"}'
  done
}

wait_for_frame() {
  local deadline=$((SECONDS + 60)) n=0
  while ((SECONDS < deadline)); do
    capture "$1" 640x480+0+0
    n=$(colours "$1")
    ((n >= 64)) && { echo "a presented frame: $n colours"; return 0; }
    sleep 0.2
  done
  fail "the window never showed a drawn frame (last capture: $n colours)"
}

# press_and_compare WINDOW KEY BEFORE AFTER: the picture after KEY differs from BEFORE (the key
# held until it does).
press_and_compare() {
  local changed
  changed=$(hold_until_changed "$1" "$2" "$3" "$4" 1000) || fail "only $changed pixels changed while $2 was held"
  echo "$changed pixels changed after $2"
}

# send_and_expect_exit WINDOW KEY: KEY, held until the program has ended (see press_and_compare;
# a key left down goes with this case's X server).
send_and_expect_exit() {
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before $2 was sent"
  xdotool windowfocus --sync "$1" keydown "$2" || fail "xdotool could not press $2"
  expect_exit_code_0 "$2"
  xdotool keyup "$2"
}

expect_exit_code_0() {
  wait_exit "$app_pid" 30 || fail "still running 30 s after $1"
  app_pid=""
  [[ $EXIT_CODE -eq 0 ]] || fail "exit code $EXIT_CODE after $1"
  echo "ended $WAITED_MS ms after $1, exit code 0"
}

case "$case_name" in
  prefix)
    [[ "$(basename "$WINEPREFIX")" == wine-prefix ]] || fail "WINEPREFIX $WINEPREFIX is not a test prefix"
    end_wine
    rm -rf "$WINEPREFIX"
    start=$SECONDS
    # No display: nothing to show while the prefix is made; no Mono or Gecko wanted.
    env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" "$ENVMAP_WINE" wineboot --init \
      >"$work/stdout" 2>"$work/stderr" || fail "wineboot --init"
    # The test displays have no window manager: Wine need not wait for one to take a window
    # off the screen (it would wait 2 s for every message box that closes).
    env -u DISPLAY "$ENVMAP_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      >>"$work/stdout" 2>>"$work/stderr" || fail "reg add"
    end_wine
    [[ -f "$WINEPREFIX/system.reg" ]] || fail "no $WINEPREFIX/system.reg"
    grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" || fail "the X11 driver setting did not reach user.reg"
    echo "a new $WINEARCH prefix in $((SECONDS - start)) s"
    ;;
  texture | depth8)
    program=$1
    cp "$2"/* "$work/" || fail "no images in $2"
    # FIFOs nobody writes to, under each reader's name (made here: a copy would wait on them).
    mkfifo "$work/fifo.bmp" "$work/fifo.jpg" "$work/fifo.tga" || fail "mkfifo"
    before=$(ls -A "$work")
    if [[ $case_name == texture ]]; then
      start_xvfb 1024x768x24 || fail "Xvfb"
      runs=(1 2)
      args=()
    else
      start_xvfb 640x480x8 || fail "Xvfb"
      runs=(1)
      args=(depth 8)
    fi
    for run in "${runs[@]}"; do
      start_program "$work" "$program" "${args[@]}"
      wait_exit "$app_pid" 100 || fail "the test program still runs after 100 s (run $run)"
      app_pid=""
      sed "s/^/run $run: /" "$work/stdout"
      [[ $EXIT_CODE -eq 0 ]] || fail "exit code $EXIT_CODE (run $run)"
      # stdout and stderr are this script's own files.
      left=$(ls -A "$work" | grep -vxE 'stdout|stderr')
      [[ "$left" == "$before" ]] || fail "run $run left the folder as: $(echo $left), not $(echo $before)"
    done
    ;;
  texdump)
    texdump=$1
    cp "$2"/colour.jpg "$2"/colour.ppm "$work/" || fail "no images in $2"
    start_xvfb 1024x768x24 || fail "Xvfb"
    # texdump_run ARGS...: runs texdump.exe in the work folder; sets EXIT_CODE; its stdout and
    # its stderr without Wine's trace lines in $work/out, $work/err, lines ending in LF (the
    # C runtime writes text as Windows does, CR LF).
    texdump_run() {
      start_program "$work" "$texdump" "$@"
      wait_exit "$app_pid" 60 || fail "texdump $* still runs after 60 s"
      app_pid=""
      tr -d '\r' <"$work/stdout" >"$work/out"
      grep -v ':trace:' "$work/stderr" | tr -d '\r' >"$work/err"
    }
    line='texture 1 16x8 internal=0x1908 levels=5'
    texdump_run colour.jpg file.png
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "$line" ]] ||
      fail "from the file: exit code $EXIT_CODE, [$(cat "$work/out")], not [$line]"
    texdump_run --embed Picture jpeg colour.jpg --from-resource picture.jpg resource.png
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "$line" ]] ||
      fail "from the resource: exit code $EXIT_CODE, [$(cat "$work/out")], not [$line]"
    for png in file.png resource.png; do
      changed=$(differing_pixels "$work/colour.ppm" "$work/$png")
      [[ "$changed" == 0 ]] || fail "$png: $changed pixels differ from djpeg's decode"
    done
    echo "a file and an embedded resource: $line, level 0 as djpeg decodes it"
    texdump_run --embed Picture JPEG colour.jpg --from-resource missing.jpg
    expected='JPG Texture: File not found in resource - missing.jpg'
    [[ $EXIT_CODE -eq 1 && "$(cat "$work/err")" == "$expected" ]] ||
      fail "a missing resource: exit code $EXIT_CODE, [$(cat "$work/err")], not 1, [$expected]"
    echo "a missing resource: exit code 1, $expected"
    leftovers=$(find "$WINEPREFIX/drive_c" -iname 'tdp*' 2>/dev/null)
    [[ -z "$leftovers" ]] || fail "copies left behind: $leftovers"
    # /? and --help: the usage on stdout; --version: the CMake version (ENVMAP_VERSION).
    for help in '/?' --help; do
      texdump_run "$help"
      [[ $EXIT_CODE -eq 0 && "$(head -n 1 "$work/out")" == "usage: texdump [--from-resource]"* && ! -s "$work/err" ]] ||
        fail "$help: exit code $EXIT_CODE, [$(head -n 1 "$work/out")], stderr [$(cat "$work/err")]"
    done
    texdump_run --version
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "texdump ${ENVMAP_VERSION:?}" ]] ||
      fail "--version: exit code $EXIT_CODE, [$(cat "$work/out")]"
    echo "/?, --help: the usage; --version: $(cat "$work/out")"
    # No texture and no box; an escape byte in a name; an OUT in no folder, with Windows' reason.
    : >"$work/empty.jpg"
    texdump_run empty.jpg
    [[ $EXIT_CODE -eq 1 && "$(cat "$work/err")" == "texdump: no texture made from empty.jpg" ]] ||
      fail "empty.jpg: exit code $EXIT_CODE, [$(cat "$work/err")]"
    texdump_run $'a\x1b[31m.jpg'
    expected='BMP Unit: Couldn'"'"'t load JPG - "a\x1b[31m.jpg"'
    [[ $EXIT_CODE -eq 1 && "$(cat "$work/err")" == "$expected" ]] ||
      fail "a name with ESC: exit code $EXIT_CODE, [$(cat "$work/err")], not [$expected]"
    texdump_run colour.jpg 'no\such\a.png'
    reason=$(sed -n 's/^texdump: cannot write no\\such\\a\.png: //p' "$work/err")
    [[ $EXIT_CODE -eq 2 && -n "$reason" && ! "$reason" =~ ^error\ [0-9]+$ ]] ||
      fail "an OUT in no folder: exit code $EXIT_CODE, [$(cat "$work/err")]"
    echo "no texture: one line; ESC escaped; cannot write ...: $reason"
    # Killed while its copy with resources runs (a 2048 x 2048 picture takes a while): the copy
    # stays in %TEMP%, and the next run removes it.
    { printf 'P6\n2048 2048\n255\n'; head -c $((2048 * 2048 * 3)) /dev/urandom; } >"$work/noise.ppm"
    cjpeg -quality 90 "$work/noise.ppm" >"$work/noise.jpg" || fail "cjpeg"
    start_program "$work" "$texdump" --embed Noise JPEG noise.jpg --from-resource noise.jpg
    deadline=$((SECONDS + 60))
    copies=""
    while [[ -z "$copies" ]] && ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null; do
      copies=$(find "$WINEPREFIX/drive_c" -iname 'tdp*.tmp.exe' 2>/dev/null)
      sleep 0.05
    done
    [[ -n "$copies" ]] || fail "no copy with resources seen while texdump ran"
    end_wine
    wait "$app_pid" 2>/dev/null
    app_pid=""
    left=$(find "$WINEPREFIX/drive_c" -iname 'tdp*' 2>/dev/null)
    [[ -n "$left" ]] || fail "a killed run left nothing to remove (its copy went with it)"
    texdump_run --embed Picture JPEG colour.jpg --from-resource picture.jpg
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "$line" ]] || fail "the run after the kill: exit code $EXIT_CODE"
    leftovers=$(find "$WINEPREFIX/drive_c" -iname 'tdp*' 2>/dev/null)
    [[ -z "$leftovers" ]] || fail "the next run left the killed run's files: $leftovers"
    echo "killed with its copy running: $(echo $left | xargs -n1 basename | tr '\n' ' ')left; the next run removed them"
    # Ctrl+C (Wine turns SIGINT into the console's CTRL_C_EVENT, sent here to the process group)
    # while OUT's temporary file is written: neither OUT nor its temporary file stays; with
    # --embed the copy takes it and its starter removes the copy. A 4096 x 4096 picture of noise
    # takes seconds to compress.
    { printf 'P6\n4096 4096\n255\n'; head -c $((4096 * 4096 * 3)) /dev/urandom; } >"$work/noise.ppm"
    cjpeg -quality 75 "$work/noise.ppm" >"$work/noise.jpg" || fail "cjpeg"
    rm -f "$work/noise.ppm"
    for embed in "" "--embed Noise JPEG noise.jpg --from-resource"; do
      end_wine
      # shellcheck disable=SC2086 # $embed: the options, word by word
      (cd "$work" && exec setsid "$ENVMAP_WINE" "$texdump" $embed noise.jpg noise.png >"$work/stdout" 2>"$work/stderr") &
      app_pid=$!
      deadline=$((SECONDS + 60))
      until ls "$work" | grep -q '^noise\.png\..*\.tmp$'; do
        ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null || fail "${embed:+--embed: }no temporary file beside noise.png"
        sleep 0.05
      done
      kill -INT -- -"$app_pid"
      wait_exit "$app_pid" 30 || fail "${embed:+--embed: }still running 30 s after Ctrl+C"
      app_pid=""
      left=$(ls "$work" | grep '^noise\.png')
      [[ -z "$left" ]] || fail "${embed:+--embed: }Ctrl+C during the write left $left"
      copies=$(find "$WINEPREFIX/drive_c" -iname 'tdp*' 2>/dev/null)
      [[ -z "$copies" ]] || fail "${embed:+--embed: }Ctrl+C left $copies"
    done
    echo "Ctrl+C during the write, with and without --embed: no OUT, no temporary file, no copy left"
    ;;
  nonascii)
    texdump=$1 envmap=$2
    folder="$work/Папка 日本"
    mkdir -p "$folder" || fail "mkdir"
    cp "$texdump" "$envmap" "$(dirname "$envmap")/Reflect.jpg" "$(dirname "$envmap")/BG.jpg" "$folder/" ||
      fail "cannot copy the programs"
    cp "$3/colour.jpg" "$folder/цвет.jpg" || fail "no images in $3"
    start_xvfb 1024x768x24 || fail "Xvfb"
    # texdump_here ARGS...: texdump.exe in the folder; its stdout and stderr as in texdump.
    texdump_here() {
      start_program "$folder" "$folder/texdump.exe" "$@"
      wait_exit "$app_pid" 60 || fail "texdump $* still runs after 60 s"
      app_pid=""
      tr -d '\r' <"$work/stdout" >"$work/out"
      grep -v ':trace:' "$work/stderr" | tr -d '\r' >"$work/err"
    }
    line='texture 1 16x8 internal=0x1908 levels=5'
    texdump_here цвет.jpg вывод.png
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "$line" && -s "$folder/вывод.png" ]] ||
      fail "цвет.jpg to вывод.png: exit code $EXIT_CODE, [$(cat "$work/out")] [$(cat "$work/err")]"
    texdump_here --embed Bild JPEG цвет.jpg --from-resource bild.jpg
    [[ $EXIT_CODE -eq 0 && "$(cat "$work/out")" == "$line" ]] ||
      fail "--embed цвет.jpg: exit code $EXIT_CODE, [$(cat "$work/out")] [$(cat "$work/err")]"
    texdump_here --embed Bild JPEG цвет.jpg --from-resource пропал.jpg
    expected='JPG Texture: File not found in resource - пропал.jpg'
    [[ $EXIT_CODE -eq 1 && "$(cat "$work/err")" == "$expected" ]] ||
      fail "a missing resource: exit code $EXIT_CODE, [$(cat "$work/err")], not 1, [$expected]"
    echo "texdump.exe in \"$(basename "$folder")\": цвет.jpg from the file and through --embed; $expected"
    start_program "$folder" "$folder/envmap.exe"
    id=$(main_window)
    wait_for_frame "$work/first.png"
    [[ -z $(box_texts) ]] || fail "message boxes: $(box_texts)"
    send_and_expect_exit "$id" Escape
    ;;
  window)
    start_xvfb 1024x768x24 || fail "Xvfb"
    trace_frames
    start_program "$(dirname "$1")" "$1"
    id=$(main_window)
    geometry=$(geometry_of "$id")
    [[ "$geometry" == "640x480+0+0" ]] || fail "window geometry $geometry, not 640x480+0+0"
    windows=$(visible_windows)
    [[ "$windows" == "$(printf '0x%x' "$id")" ]] || fail "visible windows: $windows (ours is $id)"
    echo "one window \"$(xdotool getwindowname "$id")\", $geometry"
    wait_for_frame "$work/first.png"
    # Frames keep coming, and without a key the cube stands still.
    wait_swaps 3 || fail "no frames drawn after the first"
    capture "$work/idle.png" 640x480+0+0
    still=$(differing_pixels "$work/first.png" "$work/idle.png")
    ((still < 100)) || fail "$still pixels changed with no key pressed"
    press_and_compare "$id" space "$work/idle.png" "$work/space.png"
    press_and_compare "$id" l "$work/space.png" "$work/lit.png"
    press_and_compare "$id" c "$work/lit.png" "$work/cube.png"
    [[ -z $(box_texts) ]] || fail "message boxes: $(box_texts)"
    send_and_expect_exit "$id" Escape
    ;;
  altf4)
    start_xvfb 1024x768x24 || fail "Xvfb"
    start_program "$(dirname "$1")" "$1"
    id=$(main_window)
    wait_for_frame "$work/first.png"
    send_and_expect_exit "$id" alt+F4
    ;;
  elsewhere)
    # The program where it was built, then a copy with its images in a folder named in Cyrillic
    # and Japanese (its own path through the manifest's UTF-8 code page).
    mkdir "$work/empty" "$work/Папка 日本"
    cp "$1" "$(dirname "$1")/Reflect.jpg" "$(dirname "$1")/BG.jpg" "$work/Папка 日本/" || fail "cannot copy the program"
    start_xvfb 1024x768x24 || fail "Xvfb"
    for program in "$1" "$work/Папка 日本/$(basename "$1")"; do
      start_program "$work/empty" "$program"
      # The loader's box for an image it cannot find would come before the window.
      deadline=$((SECONDS + 60))
      until xdotool search --onlyvisible --name "$(regex_quote "$title")" >/dev/null 2>&1; do
        [[ -z $(box_texts) ]] || fail "$program: message boxes: $(box_texts)"
        ((SECONDS < deadline)) || fail "$program: no window titled \"$title\" within 60 s"
        sleep 0.2
      done
      id=$(main_window)
      wait_for_frame "$work/first.png"
      [[ -z $(box_texts) ]] || fail "$program: message boxes: $(box_texts)"
      echo "$program started in an empty folder: the images beside it, no box"
      send_and_expect_exit "$id" Escape
    done
    ;;
  nobg)
    # The folder has the reflection map but no background, and so has the folder of the program
    # (a copy of it there).
    cp "$(dirname "$1")/Reflect.jpg" "$1" "$work/" || fail "no Reflect.jpg next to $1"
    start_xvfb 1024x768x24 || fail "Xvfb"
    trace_frames
    start_program "$work" "$work/$(basename "$1")"
    expect_one_box "BMP Unit" 'Couldn'"'"'t load JPG - \"BG.jpg\"'
    id=$(main_window)
    # Frames drawn: the loads are over, and any other box would have come before them.
    wait_swaps 2 || fail "no frames drawn after the box was answered"
    [[ $(box_texts | wc -l) -eq 1 ]] || fail "more boxes: $(box_texts)"
    send_and_expect_exit "$id" Escape
    ;;
  consumer)
    start_xvfb 1024x768x24 || fail "Xvfb"
    start_program "$(dirname "$1")" "$1" "$2"  # a path from the root: Z:, where Wine keeps /
    wait_exit "$app_pid" 100 || fail "$(basename "$1") still runs after 100 s"
    app_pid=""
    cat "$work/stdout"
    [[ $EXIT_CODE -eq 0 ]] || fail "$(basename "$1"): exit code $EXIT_CODE"
    [[ $(grep -c "all 16 texels right" "$work/stdout") -eq 3 ]] || fail "not three right textures"
    ;;
  nopixelformat)
    start_xvfb 640x480x8 || fail "Xvfb"
    start_program "$(dirname "$1")" "$1"
    expect_one_box "Error" "Cant't Find A Suitable PixelFormat."
    expect_exit_code_0 "the box was answered"
    ;;
  answers)
    # format_answers.exe over the new formats' fixtures: the lines the Linux build pins.
    program=$1
    cp "$2"/* "$work/" || fail "no fixtures in $2"
    files=$(cd "$work" && ls | grep -vxE 'ANSWERS|stdout|stderr')
    start_xvfb 640x480x24 || fail "Xvfb"
    # shellcheck disable=SC2086
    start_program "$work" "$program" $files
    wait_exit "$app_pid" 100 || fail "format_answers still runs after 100 s"
    app_pid=""
    [[ $EXIT_CODE -eq 0 ]] || fail "exit code $EXIT_CODE"
    tr -d '\r' <"$work/stdout" | diff "$work/ANSWERS" - || fail "answers other than ANSWERS'"
    echo "$(wc -l <"$work/ANSWERS") files answered as on Linux"
    ;;
  *)
    echo "usage: wine_tests.sh prefix|texture|texdump|nonascii|depth8|answers|window|altf4|elsewhere|nobg|consumer|nopixelformat ARGS" >&2
    exit 2
    ;;
esac
exit 0
