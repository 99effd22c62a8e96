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

# The programs under test keep their one-copy lock and hand-over socket in a runtime folder and a
# temporary folder of this run, so that a Vantorix or Hostorix the user has open is neither
# handed the tests' work nor disturbed by it.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/vtx-tests-XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
# The temporary folder is open to all as /tmp is: tests run programs as other users too.
chmod 755 "$run_dir"
mkdir -m 700 "$run_dir/runtime"
mkdir -m 1777 "$run_dir/tmp"
export XDG_RUNTIME_DIR="$run_dir/runtime" TMPDIR="$run_dir/tmp"

# Every label of the main tree (unit, gui, lab, office), then the fuzz label of the Clang tree; both
# always run, and the script fails when either failed.
status=0
(cd "$root/build" && ctest --output-on-failure --parallel 2 --timeout 600 "$@") || status=1
(cd "$root/build-fuzz" && ctest --output-on-failure --parallel 2 --timeout 600 "$@") || status=1
exit $status
