#!/usr/bin/env bash
# Installs what is missing, builds Vantorix in Release, grants the raw-socket right and starts it.
# Arguments are passed to vantorix (an address, or "/p PROFILE").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_RUN_PACKAGES[@]}" "${VTX_TEST_PACKAGES[@]}"
vtx_build "$root"

bins=("$root/build/bin/vantorix" "$root/build/bin/hostorix" "$root/build/bin/vantorix-cli")
if [ "$(id -u)" -eq 0 ]; then
  setcap cap_net_raw+ep "${bins[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo setcap cap_net_raw+ep "${bins[@]}"
else
  echo "Note: the programs need the CAP_NET_RAW right for their probes. Grant it once with:" >&2
  echo "  sudo setcap cap_net_raw+ep ${bins[*]}" >&2
  echo "or run them as root. Without it every host stays offline." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Start it from a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a $0" >&2
  exit 1
fi
exec "$root/build/bin/vantorix" "$@"
