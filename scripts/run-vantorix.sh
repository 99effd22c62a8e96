#!/usr/bin/env bash
# Installs what is missing, builds Vantorix in Release, grants the raw-socket right and starts it.
# Arguments are passed to vantorix (an address, or "/p PROFILE").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_RUN_PACKAGES[@]}" "${VTX_TEST_PACKAGES[@]}"
vtx_build "$root"

bins=("$root/build/bin/vantorix" "$root/build/bin/hostorix" "$root/build/bin/vantorix-cli")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
if [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
  for bin in "${bins[@]}"; do "${as_root[@]}" setcap cap_net_raw+ep "$bin"; done
else
  echo "Note: the programs need the CAP_NET_RAW right for their probes. Grant it once with:" >&2
  for bin in "${bins[@]}"; do echo "  sudo setcap cap_net_raw+ep $bin" >&2; done
  echo "or run them as root. Without it every host stays offline." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Start it from a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a $0" >&2
  exit 1
fi
exec "$root/build/bin/vantorix" "$@"
