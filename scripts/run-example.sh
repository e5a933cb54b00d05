#!/usr/bin/env bash
# Installs the dependencies, builds the programs the shipped examples run
# (darnish, ombrel, the simulation toys toysim and toycp, the global trade
# models korvane and tessaly, and synthdb; not the tests nor the
# benchmarks, which scripts/run-tests.sh builds) and runs each example in a
# fresh copy under build/ so that the shipped files stay as they are.  A
# program's terminal output goes to <program>.out in its example folder;
# the script prints per program its exit code, the last lines of its log
# and the files the run wrote, and exits with the first failing program's
# exit code (0 when every run ends without error).
#
# JOBS sets the number of parallel build jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-GNinja); fi
targets=(darnish_program ombrel_program toysim_program toycp_program korvane_program tessaly_program synthdb)
echo "=== configuring and building the targets ${targets[*]} in build/ (the build's output: build/example-build.out)"
mkdir -p build
build_rc=0
# A build for users reads no test seam (ZV_IO_FAULT): set here, so that a
# setting left in build/ by the tests does not carry over.
{ cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FAULT_SEAMS=OFF &&
  cmake --build build -j"${JOBS:-$(nproc)}" --target "${targets[@]}"; } >build/example-build.out 2>&1 || build_rc=$?
if [ "$build_rc" -ne 0 ]; then
  echo "=== the build failed (exit code $build_rc); its last lines:"
  tail -n 40 build/example-build.out
  exit "$build_rc"
fi
grep "warning:" build/example-build.out | head -n 20 || true
echo "=== built: $(grep -c '^\[' build/example-build.out || true) build steps"

# Runs <program> on examples/<program> in build/example-<program>, its
# terminal output in build/example-<program>/<program>.out; returns the
# program's exit code.  The binary is build/programs/<program>/<program>
# unless its path under build/ is given as the second argument.
run_example() {
  local program=$1 binary=${2:-programs/$1/$1}
  local shipped=examples/$program run=build/example-$program
  rm -rf "$run"
  cp -r "$shipped" "$run"
  echo
  echo "=== $program: build/$binary -cmf $program.cmf in $run (terminal output: $run/$program.out)"
  local rc=0
  (cd "$run" && "../$binary" -cmf "$program.cmf") >"$run/$program.out" 2>&1 || rc=$?
  echo "=== $program: exit code $rc; the last lines of $run/$program.log:"
  if [ -f "$run/$program.log" ]; then
    tail -n 10 "$run/$program.log" | grep -v '^[[:space:]]*$' || true
  else
    echo "(no log was written; the last lines of $program.out:)"
    tail -n 10 "$run/$program.out" | grep -v '^[[:space:]]*$' || true
  fi
  echo "=== $program: files written in $run:"
  local file
  for file in "$run"/*; do
    [ -e "$shipped/$(basename "$file")" ] || printf '  %10s  %s\n' "$(stat -c %s "$file")" "$(basename "$file")"
  done
  return "$rc"
}

status=0
run_example darnish || status=$?
# Each after the one before, whatever it did; the first failure's code stands.
run_example ombrel || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
# The simulation toys are test scaffolding under standin/, not suite programs.
run_example toysim standin/toysim/toysim || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example toycp standin/toycp/toycp || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example korvane || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
run_example tessaly || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
echo
echo "=== exit code $status$([ "$status" -eq 0 ] && echo ': every example ran to its end')"
exit "$status"
