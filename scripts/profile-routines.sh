#!/usr/bin/env bash
# Where a simulating program's run spends its work, routine by routine:
# the shipped example's Command file (closure, shock, method and steps) on
# a synthdb base with the given number of regions, run once under
# valgrind's callgrind, which counts instructions rather than seconds, so
# the shares do not depend on what else the machine is doing.  Prints the
# total and the inclusive share of each phase of the run and of the named
# routines (by default the drivers and the backsolves the benchmarks
# follow), largest first.  Slow: about a minute per second of the plain
# run (tessaly on 30 regions: about two minutes).
#
#   scripts/profile-routines.sh <build dir> <korvane|tessaly> <regions> [routine ...]
#
# A routine is named as the program names it (s01330, m00031, pqcbsl); the
# equation routines are merged into their drivers' tables, so the
# equations benchmark times them one by one instead.
set -euo pipefail
build=${1:?usage: profile-routines.sh <build dir> <korvane|tessaly> <regions> [routine ...]}
program=${2:?usage: profile-routines.sh <build dir> <korvane|tessaly> <regions> [routine ...]}
regions=${3:?usage: profile-routines.sh <build dir> <korvane|tessaly> <regions> [routine ...]}
shift 3
case "$program" in
  korvane|tessaly) ;;
  *) echo "profile-routines.sh: the program is korvane or tessaly, not '$program'" >&2; exit 2 ;;
esac
case "$regions" in
  ''|*[!0-9]*) echo "profile-routines.sh: the regions are a number, not '$regions'" >&2; exit 2 ;;
esac
command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null ||
  { echo "profile-routines.sh: valgrind (callgrind) is not installed" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
routines=("$@")
if [ ${#routines[@]} -eq 0 ]; then
  if [ "$program" = tessaly ]; then
    routines=(m00030 m00031 m00032 s01330 s01351 m00033 m00034)
  else
    routines=(m00027 m00028 m00029 m00030)
  fi
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zvprofile.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/standin/synthdb" --program "$program" --manifest "$here/standin/manifests/$program" --variant micro \
  --reg "$regions" --out "$work" >/dev/null
# The example's statements but its file names, which synthdb's own file keeps.
grep -v -E '^(file |log file|solution file|updated file|updated terminal)' "$here/examples/$program/$program.cmf" \
  >"$work/example.cmf"
grep -E '^(file |log file|solution file|updated file|updated terminal)' "$work/$program.cmf" >"$work/files.cmf" || true
cat "$work/files.cmf" "$work/example.cmf" >"$work/$program.cmf"
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
  "$build/programs/$program/$program" -cmf "$program.cmf" >run.out 2>valgrind.err) ||
  { echo "profile-routines.sh: the run failed; its output:" >&2; tail -20 "$work/run.out" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" >"$work/annotate.txt"
total=$(awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}' "$work/annotate.txt")
echo "$program on $regions regions, the example's run: $total instructions"
# The phases: the reads and formulas, the equations, the LU's analysis,
# factors and solves, the backsolves (the drivers and the accumulation of
# their results), the extrapolation pass and the updates.
phases=(readsAndFormulas equations ma48ag ma48bg solveWithFactors backsolves pqcbsl pqpext updates)
for name in "${phases[@]}" "${routines[@]}"; do
  # The function's own line (not a call line "=>"): its instructions and
  # its share of the run's.
  line=$(grep -E "[:]([a-zA-Z_0-9:]*::)?(\(anonymous namespace\)::)?${name}\(" "$work/annotate.txt" | grep -v '=>' |
         head -n 1 || true)
  if [ -z "$line" ]; then
    printf '  %-18s not met\n' "$name"
  else
    printf '  %-18s %s\n' "$name" "$(echo "$line" | sed -E 's/^ *([0-9,]+) \(( *[0-9.]+%)\).*/\1 (\2)/')"
  fi
done
