#!/usr/bin/env bash
# Starts the program: `scripts/run.sh [file]`. Sets the machine up when
# packages are missing, builds the `tessivo` target incrementally in the
# test build (configured once, as scripts/test.sh does) and runs it with
# the file, or with none (a new map, or the start dialog when the settings
# ask for it).
#
# Settings: BUILD_DIR (default build), JOBS (default every core).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DTESSIVO_SANITIZE=ON "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target tessivo

# The leak check at exit says nothing of the leaks it was told to pass over.
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
# A file named relative to where the user stands.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then args+=("$(realpath "$arg")"); else args+=("$arg"); fi
done
exec "$BUILD_DIR/app/tessivo" "${args[@]}"
