#!/usr/bin/env bash
# Builds the programs and tests under a sanitizer and runs the test labels there.
#   scripts/run-sanitizers.sh tsan   ThreadSanitizer, tree build-tsan/, labels unit gui lab
#   scripts/run-sanitizers.sh asan   AddressSanitizer + UBSan, tree build-asan/, labels unit gui
# Extra arguments go to ctest. Installs what is missing first, as run-tests.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
kind=${1:-}
shift || true
case "$kind" in
  tsan) flags="-fsanitize=thread"; labels="unit|gui|lab" ;;
  asan) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"; labels="unit|gui" ;;
  *) echo "usage: $0 tsan|asan [ctest arguments]" >&2; exit 2 ;;
esac
vtx_install_packages "${VTX_BUILD_PACKAGES[@]}" "${VTX_RUN_PACKAGES[@]}" "${VTX_TEST_PACKAGES[@]}" \
  "${VTX_LAB_PACKAGES[@]}"
tree="$root/build-$kind"
if [ ! -f "$tree/build.ninja" ]; then
  # Clang: GCC 12 gives false array-bounds warnings in instrumented builds.
  CXX=clang++ cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags"
fi
cmake --build "$tree"
# Qt is not built with ThreadSanitizer: what its own threads do is listed, with reasons, in
# tests/tsan.supp; nothing of ours is suppressed.
# A process that has looked names up ends with the lookup pool's idle threads still alive (they
# wait 10 s for more work); ThreadSanitizer would sleep a second at every such exit, which the
# lab's "stops within a second" checks would count against the program.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 atexit_sleep_ms=0"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The lab tests run the CLI and the window of this tree.
export VTX_CLI="$tree/bin/vantorix-cli" VTX_GUI="$tree/bin/vantorix"
cd "$tree" && ctest --output-on-failure --timeout 900 -L "$labels" "$@"
