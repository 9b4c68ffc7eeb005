# Shared by the scripts that drive real windows on the test display (sourced).

# wait_for_window NAME PID TRIES: prints the id of the first visible window named
# NAME, checking every 0.2 s up to TRIES times while process PID lives; prints
# nothing (and returns 1) when none appears.
wait_for_window() {
  local name=$1 pid=$2 tries=$3 window=""
  for _ in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || return 1
    window=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.2
  done
  return 1
}

# differing_regions SHOWN SKIN SCRATCH REGION...: compares each region (WxH+X+Y)
# of the picture SHOWN with the same region of SKIN, and prints " REGION: N pixels"
# for each that differs; prints nothing when all are equal.
differing_regions() {
  local shown=$1 skin=$2 scratch=$3 region count
  shift 3
  for region in "$@"; do
    convert "$shown" -crop "$region" +repage "$scratch/region-shown.png"
    convert "$skin" -crop "$region" +repage -alpha off "$scratch/region-expected.png"
    count=$(compare -metric AE "$scratch/region-shown.png" "$scratch/region-expected.png" null: 2>&1)
    [ "$count" = "0" ] || printf ' %s: %s pixels' "$region" "$count"
  done
}

# The skin's regions without controls (the picture on the left, the title band),
# as WxH+X+Y in the skin's pixels: what a screen at 2 must show unchanged.
skin_free_regions=("660x800+0+0" "940x280+660+0" "1600x60+0+740")

# differs_from_skin CAPTURE SHOWN SKIN SCRATCH: runs the command CAPTURE, which
# writes the editor's picture to SHOWN, until the skin's control-free regions
# match it, for 10 s at most (a window paints in its own time); prints the regions
# that still differ, nothing when they match.
differs_from_skin() {
  local capture=$1 shown=$2 skin=$3 scratch=$4 differing=""
  for _ in $(seq 1 40); do
    $capture
    differing=$(differing_regions "$shown" "$skin" "$scratch" "${skin_free_regions[@]}")
    [ -z "$differing" ] && break
    sleep 0.25
  done
  printf '%s' "$differing"
}

# begin_scratch: a scratch folder in $scratch and a list $pids of processes, both
# gone (the processes stopped gently) when the script exits.
begin_scratch() {
  scratch=$(mktemp -d)
  pids=()
  trap 'stop_all "${pids[@]}"; rm -rf "$scratch"' EXIT
}

# stop_all PID...: asks each process to end, the last started first, and gives
# each up to 5 s before killing it. A client ends before its server, which then
# frees the client's semaphores; jackd killed outright keeps its place in JACK's
# table of servers, which holds few, and later servers find no room.
stop_all() {
  local i pid
  for ((i = $#; i >= 1; --i)); do
    pid=${!i}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  done
  return 0
}

# jalv_session NAME BUNDLE URI [openbox]: jalv.gtk3 with URI, found in BUNDLE's
# folder alone, on a JACK dummy server of its own named corvane-NAME-PID, with a
# scratch home and jalv in English, under openbox where asked; fail MESSAGE then
# says the test failed and shows what jalv printed.
jalv_session() {
  local name=$1 bundle=$2 uri=$3 manager=${4:-}
  begin_scratch
  fail() { fail_showing "$scratch/jalv.log" jalv "$*"; }
  export HOME="$scratch/home" JACK_DEFAULT_SERVER="corvane-$name-$$" LV2_PATH LC_ALL=C.UTF-8 LANGUAGE=
  LV2_PATH=$(dirname "$bundle")
  mkdir -p "$HOME"
  if [ "$manager" = openbox ]; then
    openbox >"$scratch/openbox.log" 2>&1 &
    pids+=($!)
  fi
  start_jalv "$uri" "$scratch/jalv.log" || fail "JACK's dummy server did not take jalv"
}

# start_jalv URI LOG: JACK's dummy server under $JACK_DEFAULT_SERVER, then
# jalv.gtk3 with URI on it, both added to $pids. A server still starting (a busy
# machine) refuses jalv, which then ends, and a server started while another
# starts may end at once: either is started again until jalv names its JACK client
# (connected), for 30 s at most.
start_jalv() {
  local uri=$1 log=$2 jackd="" jalv
  for _ in $(seq 1 10); do
    if [ -z "$jackd" ] || ! kill -0 "$jackd" 2>/dev/null; then
      jackd --no-realtime -d dummy -r 48000 -p 256 >>"$scratch/jackd.log" 2>&1 &
      jackd=$!
      pids+=("$jackd")
    fi
    sleep 0.5
    jalv.gtk3 "$uri" >"$log" 2>&1 &
    jalv=$!
    for _ in $(seq 1 50); do
      grep -q "^JACK Name:" "$log" && { pids+=("$jalv"); return 0; }
      kill -0 "$jalv" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$jalv" 2>/dev/null && { pids+=("$jalv"); return 0; }
  done
  return 1
}

# fail_showing LOG WHAT MESSAGE: says the test failed, shows the last lines of
# LOG (what WHAT printed) and exits with status 1.
fail_showing() {
  echo "FAIL: $3"
  echo "--- $2:"
  tail -n 20 "$1" 2>/dev/null
  exit 1
}
