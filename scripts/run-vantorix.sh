#!/usr/bin/env bash
# Installs what is missing, builds Vantorix in Release, grants the raw-socket right to its helper
# and starts it.
# Arguments are passed to vantorix (an address, or "/p PROFILE").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_RUN_PACKAGES[@]}" "${VTX_TEST_PACKAGES[@]}"
vtx_build "$root"

# Only the small helper holds the raw-socket right; the programs hold none (an earlier build's
# right is taken from them).
helper="$root/build/bin/vantorix-icmp-helper"
programs=("$root/build/bin/vantorix" "$root/build/bin/hostorix" "$root/build/bin/vantorix-cli")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
if [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
  "${as_root[@]}" setcap cap_net_raw+ep "$helper"
  for program in "${programs[@]}"; do "${as_root[@]}" setcap -r "$program" 2>/dev/null || true; done
else
  echo "Note: the probes need the CAP_NET_RAW right, which only the helper holds. Grant it once with:" >&2
  echo "  sudo setcap cap_net_raw+ep $helper" >&2
  echo "or run Vantorix as root. Without it every host stays offline." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Start it from a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a $0" >&2
  exit 1
fi
exec "$root/build/bin/vantorix" "$@"
