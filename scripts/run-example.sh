#!/usr/bin/env bash
# Installs the dependencies, builds the suite and runs the main job on the
# example shipped in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/programs/korvane/korvane ]; then
  cd examples && ../build/programs/korvane/korvane -cmf korvane.cmf
else
  echo "Built the run-time library. No model program is built yet, so there is no example job to run."
fi
