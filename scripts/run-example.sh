#!/usr/bin/env bash
# Installs the dependencies, builds the programs the shipped examples run
# (darnish, ombrel, the simulation toys toysim and toycp, the global trade
# models korvane and tessaly, and synthdb; not the tests nor the
# benchmarks, which scripts/run-tests.sh builds) and runs each example in a
# fresh copy under build/ so that the shipped files stay as they are.  The
# install's output goes to build/example-install.out and the build's to
# build/example-build.out; a program's terminal output goes to
# <program>.out in its example folder.  The script prints per program its
# exit code, its log's summary of the run's accuracy and its warnings (the
# "%%W" lines), and the files the run wrote, and exits with the first
# failing program's exit code (0 when every run ends without error).
#
# JOBS sets the number of parallel build jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
echo "=== installing what the build needs (the install's output: build/example-install.out)"
install_rc=0
bash scripts/install-deps.sh >build/example-install.out 2>&1 || install_rc=$?
if [ "$install_rc" -ne 0 ]; then
  echo "=== the install failed (exit code $install_rc); its last lines:"
  tail -n 20 build/example-install.out
  exit "$install_rc"
fi
generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-GNinja); fi
targets=(darnish_program ombrel_program toysim_program toycp_program korvane_program tessaly_program synthdb)
echo "=== configuring and building the targets ${targets[*]} in build/ (the build's output: build/example-build.out)"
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

# print_lines <heading> <text when none> <lines>: the lines under the
# heading, or the text in their place.
print_lines() {
  if [ -n "$3" ]; then printf '  %s\n%s\n' "$1" "$3"; else echo "  ($2)"; fi
}

# Prints what a run's log says of its outcome: its last line on how it
# ended, its accuracy summary (the "face" numbers of an extrapolated run)
# and every warning (the lines beginning "%%W"); the last lines of the
# terminal output when no log was written.
summarize_log() {
  local program=$1 run=$2 log=$3
  if [ ! -f "$log" ]; then
    echo "(no log was written; the last lines of $run/$program.out:)"
    tail -n 10 "$run/$program.out" | grep -v '^[[:space:]]*$' || true
    return
  fi
  local outcome='The program (has completed without error|terminated with an error)|There were +[0-9]+ warnings?|^ *\(?E-'
  grep -E "$outcome" "$log" | tail -n 4 || true
  print_lines "its accuracy summary:" "no accuracy summary: the run does not extrapolate, or stopped before it" \
              "$(grep -E 'accuracy "face" number' "$log" || true)"
  # A warning with the lines set in under it that go on with its text.
  print_lines "its warnings:" "no warnings" \
              "$(awk '/^ *%%W/ { print; on = 1; next } on && /^    [^ ]/ { print; next } { on = 0 }' "$log")"
}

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
  echo "=== $program: exit code $rc"
  summarize_log "$program" "$run" "$run/$program.log"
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
echo "=== each <name>.lock is the empty lock file of a Solution file (<name>.sl4.lock), an updated file, a Command file (<name>.cmf.lock) or the log (<name>.log.lock), kept after the run;"
echo "=== what every file of a run is: docs/USING.md, \"The files a run writes and keeps\""
exit "$status"
