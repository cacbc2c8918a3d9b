#!/usr/bin/env bash
# Sets up the machine, checks that every C++ file is as clang-format writes
# it, builds, and runs every test: once in the normal build
# (with the Qt renderer on its offscreen platform), once more under
# AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzz target
# briefly, so that they stay buildable and their seeds pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

# Unoptimised: the sanitizers find the same faults, and CI compiles it much faster.
# The Qt renderer and the host run too, offscreen; the leaks the sanitizer
# reports of system libraries are suppressed in cmake/lsan-suppressions.txt.
"$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON -DPM_WITH_QT=ON -DPM_WITH_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")

"$root/scripts/fuzz.sh" 5
