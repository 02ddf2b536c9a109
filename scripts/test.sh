#!/usr/bin/env bash
# Sets up the machine, then configures, builds and runs every test (and
# replays every fuzz corpus) with no display, in one build where everything
# runs under AddressSanitizer and UndefinedBehaviorSanitizer. Arguments go to
# ctest (for example `scripts/test.sh -R storage`); GTEST_FILTER picks tests
# inside the test programs.
#
# Time budget: on a clean clone with an empty compiler cache, limited to two
# cores, the whole command must finish well inside CI's 90 minutes as the
# code grows. How it stays there, and how to measure it, is in the README's
# "Tests" section; re-measure when the build changes shape.
#
# Settings: JOBS (parallel jobs, default every core), BUILD_DIR (default
# build). Benchmarks and the optimised build are in scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# Read only by the sanitized programs.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1

# Clang at -O0 compiles this build about twice as fast as gcc at -Og, and the
# tests, which run briefly, barely notice the missing optimisation; line
# tables are all a sanitizer report needs. The benchmark program is built,
# not run.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTESSIVO_SANITIZE=ON "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure "$@"
