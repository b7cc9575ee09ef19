#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan and runs
# the whole test suite there. The first fault stops the test that hit it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --server
# A debug build keeps the assertions in Qt's headers and ours; -O1 keeps it fast enough while
# the reports still point at the right lines.
if [ ! -f build-asan/build.ninja ] || [ $# -gt 0 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DVALDOR_SANITIZE=ON "$@"
fi
cmake --build build-asan
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
