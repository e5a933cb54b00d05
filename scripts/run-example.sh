#!/usr/bin/env bash
# Installs the dependencies, builds the suite and runs the shipped examples
# (darnish, ombrel, the simulation toys toysim and toycp, then the global
# trade models korvane and tessaly), each in a fresh copy under build/ so that the
# shipped files stay as they are.  Prints the last lines of each run's log
# and the files the run wrote, and exits with the first failing program's
# exit code (0 when every run ends without error).
#
# JOBS sets the number of parallel build jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${JOBS:-$(nproc)}"

# Runs <program> on examples/<program> in build/example-<program>; returns
# the program's exit code.  The binary is build/programs/<program>/<program>
# unless its path under build/ is given as the second argument.
run_example() {
  local program=$1 binary=${2:-programs/$1/$1}
  local shipped=examples/$program run=build/example-$program
  rm -rf "$run"
  cp -r "$shipped" "$run"
  echo "=== $program: running build/$binary -cmf $program.cmf in $run"
  local rc=0
  (cd "$run" && "../$binary" -cmf "$program.cmf") || rc=$?
  echo "=== $program: exit code $rc; the last lines of $run/$program.log:"
  if [ -f "$run/$program.log" ]; then tail -n 12 "$run/$program.log"; else echo "(no log was written)"; fi
  echo "=== $program: files written in $run:"
  local file
  for file in "$run"/*; do
    [ -e "$shipped/$(basename "$file")" ] || ls -l "$file"
  done
  return "$rc"
}

status=0
run_example darnish || status=$?
# Each after the one before, whatever it did; the first failure's code stands.
run_example ombrel || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
# The simulation toy is test scaffolding under standin/, not a suite program.
run_example toysim standin/toysim/toysim || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example toycp standin/toycp/toycp || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example korvane || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example tessaly || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
exit "$status"
