#!/usr/bin/env bash
# Installs the dependencies, builds the suite and runs the main job on the
# example shipped in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -f examples/darnish/darnish.cmf ]; then
  # Run in a fresh copy, so the shipped files stay as they are.
  rm -rf build/example-darnish && cp -r examples/darnish build/example-darnish
  cd build/example-darnish && ../programs/darnish/darnish -cmf darnish.cmf
else
  echo "Built the run-time library and darnish. No example data base is shipped yet, so there is no example job to run."
fi
# ombrel after darnish, on its own shipped example in a fresh copy.
rm -rf "$root/build/example-ombrel" && cp -r "$root/examples/ombrel" "$root/build/example-ombrel"
(cd "$root/build/example-ombrel" && ../programs/ombrel/ombrel -cmf ombrel.cmf)
