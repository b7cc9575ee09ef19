#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests of several workstations need a Firebird server; the rest of the suite does not.
bash scripts/setup.sh --server
bash scripts/build.sh "$@"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
