# Shared by the benchmark drivers (bench/invoke/run, bench/fling/run): waiting for a condition of
# the device, a median, and real applications started on the device. Sourced, not run.

wait_for() {  # wait_for COMMAND [TRIES]: up to TRIES x 50 ms (default 10 s), for a condition of the device
  local tries=${2:-200}
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "bench: timed out waiting for: $1" >&2; return 1; }
    sleep 0.05
  done
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "n/a"; exit} m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m}'; }

client_windows() { xprop -root _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x; }

# start_applications N: N application windows of real X clients (instances of the same programs
# once the list is used up), xclock's started last so that its face is in front; their pids go
# to apps_started. xmag is left out: it grabs the pointer until a region is chosen.
start_applications() {
  local want=$1 count=0 list=() app
  for app in galculator mousepad xlogo xeyes xcalc oclock xedit xload; do
    command -v "$app" >/dev/null && list+=("$app")
  done
  while [ $count -lt $((want - 1)) ]; do
    for app in "${list[@]}"; do
      [ $count -lt $((want - 1)) ] || break
      "$app" >/dev/null 2>&1 &
      apps_started+=($!)
      count=$((count + 1))
      # Each window managed before the next starts: a program that maps late takes the front.
      wait_for "[ \$(client_windows) -ge $count ]" || true
    done
  done
  xclock >/dev/null 2>&1 &
  apps_started+=($!)
  count=$((count + 1))
  wait_for "[ \$(client_windows) -ge $count ]"
}

# resident_kb PID: the resident set of a process, in KB.
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }
