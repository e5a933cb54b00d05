#!/usr/bin/env bash
# What CI runs.  Installs the dependencies, then configures, builds and tests
# two builds side by side, each with half the cores:
#   build/           plain (RelWithDebInfo), on the serial OpenBLAS (the
#                    default build's BLAS): the tests of every label,
#                    unit, program and model
#   build-sanitize/  AddressSanitizer + UndefinedBehaviorSanitizer, on the
#                    reference BLAS: the unit and program tests; model
#                    tests are not run there
# (labels: cmake/zv.cmake; README.md, "Tests and CI").  Each build's log is
# printed when both have ended; the script fails when either failed.  The
# CPU and wall times of every step go to <build>/ci-cost/, which
# scripts/ci-cost.sh prints.
#
#   ZV_CI_JOBS=<n>   the cores to use in all (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cores=${ZV_CI_JOBS:-$(nproc)}
half=$(( cores / 2 ))
[ "$half" -ge 1 ] || half=1

# Ninja for a new build tree when it is there; a tree configured before
# keeps its generator.
generator_for() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    echo "-GNinja"
  fi
}

# step <cost dir> <name> <log> <command...>: runs the command with its
# output in the log and "<name> <wall> <user> <sys>" (seconds, the
# command's children included) appended to <cost dir>/times.
step() {
  local cost=$1 name=$2 log=$3
  shift 3
  local TIMEFORMAT="$name %R %U %S" rc=0
  { time "$@" >>"$log" 2>&1; } 2>>"$cost/times" || rc=$?
  echo "$(dirname "$cost"): $name $([ $rc -eq 0 ] && echo done || echo FAILED) ($(tail -n 1 "$cost/times" | cut -d' ' -f2) s)"
  return $rc
}

# blas_check <dir> <OpenBLAS|reference>: the BLAS the build's linear
# tests run on, as the dynamic linker resolves it (through the machine's
# alternatives), printed; fails when it is not the one the build names.
blas_check() {
  local dir=$1 want=$2 lib kind=unknown
  lib=$(ldd "$dir/linear/linear_tests" | awk '$1 ~ /^lib(open)?blas/ && $3 ~ /^\// { print $3; exit }')
  [ -z "$lib" ] || lib=$(readlink -f "$lib")
  case "$lib" in
    *openblas*) kind=OpenBLAS ;;
    */blas/libblas.so*) kind=reference ;;
  esac
  echo "== BLAS: $dir/linear/linear_tests runs on $kind (${lib:-no BLAS library found by ldd})"
  [ "$kind" = "$want" ] || { echo "== BLAS: $dir should run on $want"; return 1; }
}

# one_build <dir> <labels> <per-test timeout> <BLAS> <configure arguments...>
one_build() {
  local dir=$1 labels=$2 timeout=$3 blas=$4
  shift 4
  local cost=$dir/ci-cost log=$dir/ci-cost/log rc=0
  mkdir -p "$cost"
  : >"$cost/times"
  : >"$log"
  rm -f "$cost"/*.xml
  step "$cost" configure "$log" cmake -S . -B "$dir" $(generator_for "$dir") "$@" || return 1
  step "$cost" build "$log" cmake --build "$dir" -j"$half" || return 1
  blas_check "$dir" "$blas" >>"$log" 2>&1 || { echo "$dir: FAILED: $(tail -n 1 "$log")"; return 1; }
  for label in unit program model; do
    case " $labels " in
      *" $label "*)
        echo "== tests labelled $label" >>"$log"
        step "$cost" "test-$label" "$log" ctest --test-dir "$dir" -L "^$label\$" -j"$half" --output-on-failure \
          --timeout "$timeout" --output-junit "$PWD/$cost/$label.xml" || rc=1 ;;
      *)
        echo "== tests labelled $label: not run in this build (README.md, \"Tests and CI\")" >>"$log" ;;
    esac
  done
  return $rc
}

started=$(date +%s)
# The fault tests need the I/O fault seam: asked for explicitly, as
# scripts/run-example.sh configures build/ without it.
# Each build names its BLAS, so that a machine without OpenBLAS fails here
# rather than testing the reference BLAS twice.
one_build build "unit program model" 600 OpenBLAS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLA_VENDOR=OpenBLAS -DZV_FAULT_SEAMS=ON &
plain=$!
one_build build-sanitize "unit program" 900 reference -DCMAKE_BUILD_TYPE=Debug -DBLA_VENDOR=Generic -DZV_SANITIZE=ON -DZV_BENCHMARKS=OFF -DZV_FAULT_SEAMS=ON &
sanitize=$!
plain_rc=0
sanitize_rc=0
wait $plain || plain_rc=$?
wait $sanitize || sanitize_rc=$?
echo "ci $(( $(date +%s) - started ))" >build/ci-cost/total

for dir in build build-sanitize; do
  echo "==================== $dir"
  cat "$dir/ci-cost/log"
done
bash scripts/ci-cost.sh || true
if [ $plain_rc -ne 0 ] || [ $sanitize_rc -ne 0 ]; then
  echo "FAILED:$([ $plain_rc -eq 0 ] || echo " build")$([ $sanitize_rc -eq 0 ] || echo " build-sanitize")"
  exit 1
fi
