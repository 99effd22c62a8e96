#!/usr/bin/env bash
# Pictures of every Vantorix window as a user sees them: an X server (Xvfb) with a window
# manager (openbox), the program in a network namespace of its own whose only network is a veth
# interface, and a fresh application folder and settings. Needs root (the namespace, raw sockets).
#
#   bash tools/screenshots.sh OUTPUT_FOLDER        (default: build/screenshots)
#   VTX_SHOT_IN_LAB=1 bash tools/screenshots.sh OUTPUT_FOLDER
#       runs in the lab's monitor namespace instead (bring the lab up first) and photographs the
#       analysis of the lab's banner host and Hostorix's windows as well
#   VTX_SHOT_WM=icewm bash tools/screenshots.sh OUTPUT_FOLDER
#       under another window manager (the Debian package of that name): openbox draws the same
#       title-bar buttons on every window, IceWM follows the buttons each window asks for
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
source "$root/scripts/deps.sh"
source "$root/tools/x_display.sh"
wm_program=${VTX_SHOT_WM:-openbox}
vtx_install_packages xvfb "$wm_program" x11-utils
cmake --build "$root/build" --target window_gallery hostorix_gallery

ns=vtx-shot
work=$(mktemp -d)
display=:77
cleanup() {
  stop_display
  [ -n "$host" ] || ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

host=""
if [ -n "${VTX_SHOT_IN_LAB:-}" ]; then
  ns=vtx-mon
  host=10.199.1.17
else
  ip netns del "$ns" 2>/dev/null || true
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip -n "$ns" link add shot0 type veth peer name shot1
  ip -n "$ns" link set shot1 up
  ip -n "$ns" addr add 10.250.0.1/24 dev shot0
  ip -n "$ns" link set shot0 up
fi

start_display "$display" "$wm_program"

mkdir -p "$out"
ip netns exec "$ns" env DISPLAY=$display VANTORIX_HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$root/build/bin/window_gallery" "$out" $host
if command -v chromium >/dev/null && [ -f "$out/profile-page/profile-page.html" ]; then
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,900 \
    --screenshot="$out/page-profile-html.png" "file://$out/profile-page/profile-page.html" >/dev/null 2>&1 || true
fi
# The report's pages as a browser shows them; in the lab the per-address page is vtx-gone's,
# whose name is markup.
site="$out/report-site"
if command -v chromium >/dev/null && [ -f "$site/index.html" ]; then
  address=$(ls "$site" | grep -E '^10\.199\.1\.21\.html$' || ls "$site" | grep -E '^[0-9.]+\.html$' | head -1)
  for page in index Report miniature stats "${address%.html}"; do
    name=$page
    [ "$page.html" = "$address" ] && name=address
    height=900
    [ "$page" = stats ] && height=1320  # the steps chart below the pies
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,$height \
      --screenshot="$out/page-report-$name.png" "file://$site/$page.html" >/dev/null 2>&1 || true
  done
fi
if [ -n "$host" ]; then
  # Hostorix against the lab's four kinds of host and its update server.
  rm -rf "$work/home" "$work/config"
  ip netns exec "$ns" env DISPLAY=$display VANTORIX_HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$root/build/bin/hostorix_gallery" "$out"
fi
