#!/usr/bin/env bash
# Pictures of Vantorix's windows used together, under Xvfb and a window manager, with what xprop
# reads of the frame hints of the windows without title-bar buttons. In the lab's monitor
# namespace (bring the lab up first) it also photographs the SNMP window over the host details
# of the lab's agent. Needs root (the namespace, raw sockets).
#
#   bash tools/together_pictures.sh OUTPUT_FOLDER [BUILD_FOLDER]
#   VTX_SHOT_WM=icewm bash tools/together_pictures.sh OUTPUT_FOLDER   (default: openbox)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/together}")
build=$(realpath -m "${2:-$root/build}")
source "$root/scripts/deps.sh"
source "$root/tools/x_display.sh"
source "$root/tests/lab/lab.conf"
wm_program=${VTX_SHOT_WM:-openbox}
vtx_install_packages xvfb "$wm_program" x11-utils imagemagick xdotool
cmake --build "$build" --target together_gallery

work=$(mktemp -d)
display=:78
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$display" "$wm_program"

mkdir -p "$out"
run=(env DISPLAY=$display VANTORIX_HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
     QT_QPA_PLATFORM=xcb "$build/bin/together_gallery" "$out")
if ip netns list | grep -q "^$MON\b"; then
  ip netns exec "$MON" "${run[@]}" "$SNMP_IP" "$COMMUNITY"
else
  "${run[@]}"
fi
# Hostorix at its first opening (no settings kept yet).
rm -rf "$work/home" "$work/config"
env DISPLAY=$display VANTORIX_HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
  QT_QPA_PLATFORM=xcb "$build/bin/hostorix" &
hostorix=$!
sleep 4
id=$(DISPLAY=$display xdotool search --onlyvisible --name '^Hostorix$' | head -1)
[ -n "$id" ] && DISPLAY=$display import -window "$id" -frame "$out/hostorix-first-open.png" && echo "saved $out/hostorix-first-open.png"
kill "$hostorix" 2>/dev/null || true
