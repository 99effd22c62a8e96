#!/usr/bin/env bash
# Builds the Debian packages of Vantorix and Hostorix from a Release build: BUILD_DIR (default
# build/, configured and built as Release when it holds no build yet) is built and packed by
# CPack's DEB generator. The output is the path of every .deb, one per line: vantorix-cli (the
# command line and the services), vantorix-charts, and last vantorix (the windows); all else goes
# to standard error.
#   scripts/build-deb.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
build=$(realpath -m "${1:-$root/build}")

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_PACKAGE_PACKAGES[@]}" >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != "Release" ]; then
  echo "build-deb: $build is a $type build; the package is made from a Release build" >&2
  exit 1
fi
cmake --build "$build" >&2
out="$build/package"
mkdir -p "$out"
rm -f "$out"/*.deb  # packages an earlier run made here
(cd "$build" && cpack -G DEB -B "$out" >&2)
for package in vantorix-cli vantorix-charts vantorix; do
  debs=("$out/${package}_"*.deb)
  [ -f "${debs[0]}" ] || { echo "build-deb: CPack made no package $package" >&2; exit 1; }
  echo "${debs[0]}"
done
