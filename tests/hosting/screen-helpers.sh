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

# stop_all PID...: asks each process to end and gives them 5 s before killing what
# is left. jackd killed outright keeps its place in JACK's table of servers, which
# holds few, and later servers find no room.
stop_all() {
  local pid alive
  [ $# -gt 0 ] || return 0
  for pid in "$@"; do kill "$pid" 2>/dev/null; done
  for _ in $(seq 1 50); do
    alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && return 0
    sleep 0.1
  done
  for pid in "$@"; do kill -9 "$pid" 2>/dev/null; done
}

# fail_showing LOG WHAT MESSAGE: says the test failed, shows the last lines of
# LOG (what WHAT printed) and exits with status 1.
fail_showing() {
  echo "FAIL: $3"
  echo "--- $2:"
  tail -n 20 "$1" 2>/dev/null
  exit 1
}
