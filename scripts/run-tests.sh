#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test label (unit, gui, lab, office, install,
# fuzz) with ctest.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_RUN_PACKAGES[@]}" "${VTX_TEST_PACKAGES[@]}" \
  "${VTX_LAB_PACKAGES[@]}" "${VTX_OFFICE_PACKAGES[@]}" "${VTX_PACKAGE_PACKAGES[@]}" \
  "${VTX_INSTALL_PACKAGES[@]}"
vtx_build "$root"
vtx_build_fuzz "$root"

# Every label of the main tree (unit, gui, lab, office), then the fuzz label of the Clang tree; both
# always run, and the script fails when either failed.
status=0
(cd "$root/build" && ctest --output-on-failure --parallel 2 --timeout 600 "$@") || status=1
(cd "$root/build-fuzz" && ctest --output-on-failure --parallel 2 --timeout 600 "$@") || status=1
exit $status
