#!/usr/bin/env bash
# Builds the Debian package of Vantorix and Hostorix from a Release build: BUILD_DIR (default
# build/, configured and built as Release when it holds no build yet) is built and packed by
# CPack's DEB generator. The last line of the output is the path of the .deb.
#   scripts/build-deb.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
build=$(realpath -m "${1:-$root/build}")

vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_PACKAGE_PACKAGES[@]}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != "Release" ]; then
  echo "build-deb: $build is a $type build; the package is made from a Release build" >&2
  exit 1
fi
cmake --build "$build"
out="$build/package"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >&2)
deb=$(ls -t "$out"/vantorix_*.deb | head -n1)
[ -f "$deb" ] || { echo "build-deb: CPack made no package" >&2; exit 1; }
echo "$deb"
