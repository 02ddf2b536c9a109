#!/usr/bin/env bash
# Sets up the machine, configures, builds and runs every test (and replays
# every fuzz corpus) with no display: first a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Arguments go to ctest.
# SANITIZE=0 skips the second pass.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# Read only by sanitized programs, test discovery during the build among them.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1

run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "${BUILD_DIR:-build}" -j "$JOBS" --output-on-failure "$@"

if [ "${SANITIZE:-1}" != 0 ]; then
  run "${SANITIZE_BUILD_DIR:-build-sanitize}" -DCMAKE_BUILD_TYPE=Debug -DTESSIVO_SANITIZE=ON -DTESSIVO_BENCH=OFF
  ctest --test-dir "${SANITIZE_BUILD_DIR:-build-sanitize}" -j "$JOBS" --output-on-failure "$@"
fi
