#!/usr/bin/env bash
# Configures and builds everything (program, template databases, tests) into ./build.
# Arguments go to CMake's configure step, e.g. -DVALDOR_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ] || [ $# -gt 0 ]; then
  cmake -S . -B build -G Ninja "$@"
fi
cmake --build build
