# xlib.sh - helpers for scripts/run-demo and the end-to-end tests: a private Xvfb on a free
# display, waiting for windows and processes with time limits, captures. Source it from bash.

XVFB_PID=""
XVFB_FD_FILE=""

# start_xvfb WIDTHxHEIGHTxDEPTH: starts Xvfb on the first free display and exports DISPLAY.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/install-deps test)" >&2; return 1; }
  XVFB_FD_FILE=$(mktemp)
  # Xvfb picks the display itself and writes its number once it accepts connections.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$XVFB_FD_FILE" >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do
    if [[ -s "$XVFB_FD_FILE" ]]; then
      export DISPLAY=":$(head -n1 "$XVFB_FD_FILE" | tr -d '[:space:]')"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

stop_xvfb() {
  if [[ -n "$XVFB_PID" ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  fi
  [[ -n "$XVFB_FD_FILE" ]] && rm -f "$XVFB_FD_FILE"
  XVFB_FD_FILE=""
}

# regex_quote TEXT: TEXT as an exact, anchored extended regular expression.
regex_quote() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')"
}

# wait_for_window TITLE SECONDS: prints the ids of the windows titled exactly TITLE, once
# there is at least one.
wait_for_window() {
  local pattern deadline ids
  pattern=$(regex_quote "$1")
  deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    ids=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null)
    if [[ -n "$ids" ]]; then
      echo "$ids"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# wait_exit PID SECONDS: waits for the child PID to end, at most SECONDS; sets EXIT_CODE and
# WAITED_MS. Returns 1 (and leaves it running) when it is still there by then.
wait_exit() {
  local pid=$1 start now limit
  start=$(date +%s%N)
  limit=$((start + $2 * 1000000000))
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" != Z* ]]; do
    now=$(date +%s%N)
    ((now >= limit)) && return 1
    sleep 0.02
  done
  WAITED_MS=$((($(date +%s%N) - start) / 1000000))
  wait "$pid"
  EXIT_CODE=$?
  return 0
}

# capture FILE [GEOMETRY]: the screen (or the part WxH+X+Y of it) as a PNG.
capture() {
  if [[ -n "${2:-}" ]]; then
    xwd -root -silent | convert xwd:- -crop "$2" +repage "$1"
  else
    xwd -root -silent | convert xwd:- "$1"
  fi
}

# colours FILE: how many different colours the picture has.
colours() { identify -format '%k' "$1"; }

# differing_pixels A B: how many pixels differ between two pictures of one size.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# hold_until_changed WINDOW KEY BEFORE AFTER PIXELS: holds KEY on WINDOW until the capture AFTER
# (640x480 at the top-left) differs from the picture BEFORE in more than PIXELS pixels, 30 s at
# the most, and prints how many differ. The demo looks at its keys between frames, so a tap can
# fall between two slow frames and go unseen; and a press that comes before the program has the
# keyboard focus is lost, so the key is pressed again every 2 s. Returns 1 when too few changed.
hold_until_changed() {
  local changed=0 deadline=$((SECONDS + 30)) again
  while ((SECONDS < deadline)); do
    xdotool windowfocus --sync "$1" keydown "$2" || return 1
    again=$((SECONDS + 2))
    while ((SECONDS < again)); do
      capture "$4" 640x480+0+0
      changed=$(differing_pixels "$3" "$4")
      ((changed > $5)) && break 2
      sleep 0.1
    done
    xdotool keyup "$2"
  done
  xdotool keyup "$2"
  echo "$changed"
  ((changed > $5))
}

# --- Frames and keys, as the program took them -------------------------------------------------
# A program started under frame_log (scripts/frame_shim, preloaded) appends one byte per
# presented frame to its log: '+' when a key is held for the controls that run after that frame,
# '-' when none is. The waits below read it: a frame drawn, a key taken, a release taken, however
# slowly the machine draws. Each limit only bounds a hang. FRAME_SHIM is the library's path.
FRAME_LOG=""
FRAME_SHIM=${FRAME_SHIM:-}
LOG=""

# new_frame_log FILE: FILE (emptied) is the log of the program started next.
new_frame_log() {
  FRAME_LOG=$1
  : >"$FRAME_LOG"
}

# frame_log: in the subshell that then execs the program: preloads frame_shim.so, writing to
# FRAME_LOG.
frame_log() {
  [[ -f "$FRAME_SHIM" ]] || { echo "xlib.sh: no frame_shim.so at FRAME_SHIM=$FRAME_SHIM" >&2; return 1; }
  export LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD }$FRAME_SHIM" FRAME_SHIM_LOG=$FRAME_LOG
}

# read_frame_log: LOG is the log so far; ${#LOG} the frames presented.
read_frame_log() { IFS= read -r -d '' LOG <"$FRAME_LOG" || true; }

# The program under test still runs (app_pid, when set).
still_running() { [[ -z "${app_pid:-}" ]] || kill -0 "$app_pid" 2>/dev/null; }

# wait_frames N [SECONDS]: until N more frames have been presented (60 s at the most). The
# first may have been on screen already when this began; the second was drawn after.
wait_frames() {
  local target deadline=$((SECONDS + ${2:-60}))
  read_frame_log
  target=$((${#LOG} + $1))
  until read_frame_log; ((${#LOG} >= target)); do
    ((SECONDS < deadline)) && still_running || return 1
    sleep 0.01
  done
}

# hold_frames WINDOW KEY N [SECONDS]: holds KEY on WINDOW until the program's controls have seen
# it held N times, then lets it go and waits until they have seen it up (a press and release
# that both fall between two frames are rightly never seen). Sets HELD to the number of runs of
# the controls that saw it held. A press made before the window had the keyboard focus is lost,
# so while none is seen it is made again every 2 s. Returns 1 at the limit (60 s).
hold_frames() {
  local window=$1 key=$2 want=$3 deadline=$((SECONDS + ${4:-60})) from up again held
  read_frame_log
  from=${#LOG}
  xdotool windowfocus --sync "$window" keydown "$key" || return 1
  again=$((SECONDS + 2))
  while read_frame_log; held=${LOG:from}; held=${held//-/}; ((${#held} < want)); do
    if ((SECONDS >= deadline)) || ! still_running; then
      xdotool keyup "$key"
      return 1
    fi
    if ((${#held} == 0 && SECONDS >= again)); then
      xdotool keyup "$key"
      xdotool windowfocus --sync "$window" keydown "$key" || return 1
      again=$((SECONDS + 2))
    fi
    sleep 0.005
  done
  xdotool keyup "$key"
  up=${#LOG}
  until read_frame_log; [[ ${LOG:up} == *-* ]]; do
    ((SECONDS < deadline)) && still_running || return 1
    sleep 0.005
  done
  held=${LOG:from}
  held=${held//-/}
  HELD=${#held}
}

# begin_case: the scaffolding of one end-to-end case. Sets title (the demo window's title),
# work (a scratch folder) and app_pid (the program under test, set by the case); when the
# case's script exits, the program is killed, end_case_hook runs if the script defines one,
# the X server stops and the folder goes.
begin_case() {
  title="Quendrel's GL Code Tutorial ... Tovik '99"
  work=$(mktemp -d)
  app_pid=""
  trap end_case EXIT
}

end_case() {
  [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null
  declare -F end_case_hook >/dev/null && end_case_hook
  stop_xvfb
  rm -rf "$work"
}

# fail MESSAGE: ends the case as failed, with what the program wrote ($work/stdout, stderr).
fail() {
  echo "FAIL: $*" >&2
  local f
  for f in stdout stderr; do
    if [[ -s "$work/$f" ]]; then
      echo "--- program's $f:" >&2
      cat "$work/$f" >&2
    fi
  done
  exit 1
}
