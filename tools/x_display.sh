# An X server for pictures of the windows: Xvfb with a window manager on it, as a user's desktop
# would have. Sourced by the picture scripts of this folder.
#   start_display DISPLAY WINDOW_MANAGER   starts both (their processes in $xvfb and $wm)
#   stop_display                           ends them (safe to call twice, or before a start)

start_display() {  # display window-manager
  Xvfb "$1" -screen 0 1280x900x24 -nolisten tcp &
  xvfb=$!
  sleep 1
  DISPLAY=$1 "$2" &
  wm=$!
  sleep 1
}

stop_display() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
}
