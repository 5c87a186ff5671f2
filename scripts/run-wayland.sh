# scripts/run's Wayland mode (sourced by scripts/run, whose functions and variables it uses): the
# device on the phone compositor phoc (scripts/device start --wayland), driven through the device's
# input tool, its pictures taken with grim.
#
#   scripts/run --wayland           on a desktop session: phoc nested in a window of it, the
#                                   switcher started hidden from the device's Startup folder; the
#                                   mouse is the stylus, `scripts/run --wayland invoke` is the button.
#                                   Without a desktop: a short tour on a headless phoc, saved as PNGs.
#   scripts/run --wayland --tour    the headless tour even on a desktop
#   scripts/run --wayland invoke    calls the switcher up on that device

wayland_tool() {
  local tool=${TASKREEL_WAYLAND_INPUT:-$top/build/bin/taskreel_wayland_input}
  [ -x "$tool" ] || tool=$(command -v taskreel_wayland_input || true)
  [ -n "$tool" ] || die "no input tool (cmake --build build --target taskreel_wayland_input)"
  echo "$tool"
}

wayland_build() {
  build
  cmake --build "$top/build" -j "$(nproc)" --target taskreel_wayland_input >/dev/null
}

# The device's environment, kept in scripts/run's state so that `invoke` finds the device.
wayland_start_device() {  # wayland_start_device [--nested]
  local out
  out=$("$top/scripts/device" start --wayland "$@" "${wayland_screen[@]}" --startup-dir "$startup" \
          --switcher "$home/Taskreel" --input-tool "$(wayland_tool)") || die "the Wayland device did not start"
  mkdir -p "$state"
  echo "$out" | grep -E '^(DEVICE|DEVICE_ID|WAYLAND_DISPLAY|XDG_RUNTIME_DIR|TASKREEL_INPUT|TASKREEL_HOST|TASKREEL_STARTUP_DIR)=' \
    >"$state/wayland-device"
  wayland_load_device
}

wayland_load_device() {
  [ -f "$state/wayland-device" ] || die "no Wayland device of scripts/run is running"
  local line
  while IFS= read -r line; do export "${line?}"; done <"$state/wayland-device"
  export TASKREEL_DEVICE=$DEVICE_ID
  unset DISPLAY
}

wayland_stop_device() {
  if [ -f "$state/wayland-device" ]; then
    local device id
    device=$(sed -n 's/^DEVICE=//p' "$state/wayland-device")
    id=$(sed -n 's/^DEVICE_ID=//p' "$state/wayland-device")
    "$top/scripts/device" stop "$device" "$id" >/dev/null 2>&1 || true
    rm -f "$state/wayland-device"
  fi
  if [ -n "${settings_kept:-}" ]; then
    cat "$settings_kept" >"$settings" || true
    rm -f "$settings_kept"
  fi
}

wayland_send() { "$(wayland_tool)" send "$TASKREEL_INPUT" "$@" >/dev/null; }

# The stylus down at X1 Y1, moved in steps a frame apart, and up at X2 Y2, as a hand moves it.
wayland_drag() {  # wayland_drag X1 Y1 X2 Y2
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  wayland_send down "$x1" "$y1"
  for i in 1 2 3 4 5 6; do
    sleep 0.02
    wayland_send move $((x1 + (x2 - x1) * i / 6)) $((y1 + (y2 - y1) * i / 6))
  done
  wayland_send up
}

# Whether two copies of the screen a little apart are the same: what moved has come to rest.
wayland_screen_still() {
  local before
  before=$(grim - | md5sum)
  sleep 0.3
  [ "$(grim - | md5sum)" = "$before" ]
}

wayland_shot() {  # wayland_shot NAME
  local file="$tour/$1.png"
  # The compositor draws the pointer into the output; parked in a corner, it is the same in every
  # picture of the wheel (a phone's finger has none).
  wayland_send move $((${wayland_width:-480} - 1)) $((${wayland_height:-800} - 1))
  sleep 0.3
  wait_for 100 wayland_screen_still || true
  grim "$file"
  echo "  $file"
}

# The running switcher's window is published in the device's runtime folder once it exists.
wayland_switcher_started() { ls "$XDG_RUNTIME_DIR"/taskreel-device-*/windows/*.window >/dev/null 2>&1; }

wayland_tour() {
  tour="$top/out/tour-wayland"
  rm -rf "$tour" && mkdir -p "$tour"
  settings_kept=$(mktemp)
  cp "$settings" "$settings_kept"
  printf '[Config]\nShowProcInfo = On\n\n[StartUp]\nAutoStartUp = On\n\n' >"$settings"
  trap wayland_stop_device EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  wayland_start_device
  wait_for 300 wayland_switcher_started || die "the switcher did not start with the device"
  local w=${wayland_width:-480} h=${wayland_height:-800}
  echo "run: the Wayland tour's screens:"
  wayland_shot 01-application
  "$top/scripts/device" button "$DEVICE" >/dev/null 2>&1 || true
  wayland_shot 02-switcher
  wayland_drag $((w / 2)) $((h * 39 / 40)) $((w / 2)) $((h / 8))
  wayland_shot 03-wheel-turned
  wayland_drag $((w / 2)) $((h / 2)) $((w * 47 / 48)) $((h / 2))
  wayland_shot 04-task-removed
  wayland_send tap $((w / 2)) $((h / 2))
  wayland_shot 05-switched-to-task
}

wayland_desktop() {
  trap wayland_stop_device EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  wayland_start_device --nested
  echo "run: the device is phoc's window on your desktop; the mouse is the stylus."
  echo "run: scripts/run --wayland invoke calls the switcher up (the device's button)."
  echo "run: the programs and their logs are in $home; Ctrl-C here stops the device."
  while "$(wayland_tool)" send "$TASKREEL_INPUT" toplevels >/dev/null 2>&1; do sleep 1; done
}

wayland_run() {  # wayland_run COMMAND
  case $1 in
    invoke)
      wayland_load_device
      "$home/Taskreel" || true
      ;;
    --tour) [ $build_first = 0 ] || wayland_build; prepare; wayland_tour ;;
    "")
      [ $build_first = 0 ] || wayland_build
      prepare
      if [ -n "${host_wayland:-}" ] || { [ -n "$host_display" ] && xdpyinfo >/dev/null 2>&1; }; then
        wayland_desktop
      else
        wayland_tour
      fi
      ;;
    *) die "$1 is not there on Wayland yet" ;;
  esac
}
