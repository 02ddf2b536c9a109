#!/usr/bin/env bash
# Starts the program: `scripts/run.sh [file]`. Sets the machine up when
# packages are missing, builds the `tessivo` target incrementally in the
# optimised tree (configured as scripts/bench.sh does: RelWithDebInfo, no
# sanitizers, in build-release/) and runs it with the file, or with none (a
# new map, or the start dialog when the settings ask for it). The test
# build in build/ is left alone.
#
# Settings: BUILD_DIR (default build-release), JOBS (default every core).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build-release}
# The same configuration as scripts/bench.sh, so that the two share one tree
# and neither reconfigures it for the other.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVO_TESTS=OFF -DTESSIVO_BENCH=ON >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target tessivo

# A file named relative to where the user stands.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then args+=("$(realpath "$arg")"); else args+=("$arg"); fi
done
exec "$BUILD_DIR/app/tessivo" "${args[@]}"
