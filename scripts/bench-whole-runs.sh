#!/usr/bin/env bash
# Whole simulations at scale, measured against a reference build made in the
# same run: korvane and tessaly run their example's Command file (closure,
# shock, method and steps) on synthdb bases of growing size, once with the
# build given and once with a build of the reference commit, made beside it
# in a temporary git worktree.  Prints per base the rows, LHS entries, full
# analyses and factorisations, CPU (user + system), wall time and peak
# memory of both builds and the ratio of CPU new / reference; then the cost
# exponents (CPU against LHS entries, between neighbouring bases and over
# all bases from the second on).  A machine shared with other work changes
# the seconds, not much the ratios: read the ratios.
#
# The reference build links the BLAS --blas names (reference or openblas),
# by default the one the new build runs on, so that both sides of a ratio
# run on the same BLAS unless asked otherwise; the script prints which
# each runs on.  The default build runs on OpenBLAS: --reference HEAD
# --blas reference measures it against the reference BLAS in one run.
#
# The new and the reference build must agree bit for bit where the
# algorithms are fixed: on the shipped example bases and on a 10-region
# base the LU file of the first pass and the Solution file (its creation
# time, folder and program path masked) are compared byte for byte, and the script fails
# when they differ.  Those files may differ on purpose where a model changed
# since the reference commit: --bytes-reference names another commit (by
# default the reference itself), built beside the reference in the same
# way and run on those bases for the byte comparisons only; the CPU ratios
# stay against --reference.  The two BLAS libraries differ in rounding, so
# bytes are compared only between builds on one BLAS: the bytes reference
# always links the new build's BLAS.  With --blas naming the other one, the
# byte comparisons are left out (the script says so) unless
# --bytes-reference is given, which is then built on the new build's BLAS.
#
# Each base's first-step matrix: the new build also runs the base's Command
# file with Johansen's method (one step), writing an Equations file and
# saving its closure in an Environment file; auxfiles_eqlhs (built with the
# benchmarks) forms from them the left-hand side the run factorises and
# writes it as <program>-r<regions>.mtx (<program>-shipped.mtx for the
# example base) into LINEAR_MATRIX_DIR, where linear_bench takes it as a
# real case.  Its rows, columns and entries must be those the run's log
# prints.  Without LINEAR_MATRIX_DIR the matrices go to a folder inside the
# run folder, kept at the end and printed.
#
#   scripts/bench-whole-runs.sh [--reference <commit>] [--bytes-reference <commit>] [--blas reference|openblas]
#                               [--repeat <n>] [--quick] <build dir>
#
# The reference commit defaults to the merge base of HEAD and main.  --quick
# stops at 14 regions for korvane and 20 for tessaly.  JOBS (default 6)
# limits the reference builds' parallel jobs.  The reference builds and the
# runs live in a temporary folder inside the build directory (so that the
# compiler cache serves the reference builds), removed at the end.
set -euo pipefail
usage="usage: bench-whole-runs.sh [--reference <commit>] [--bytes-reference <commit>] [--blas reference|openblas] [--repeat <n>] [--quick] <build dir>"
here=$(cd "$(dirname "$0")/.." && pwd)
reference="" bytesref="" blas="" repeat=1 quick=0 build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --reference) reference=${2:?$usage}; shift 2 ;;
    --bytes-reference) bytesref=${2:?$usage}; shift 2 ;;
    --blas) blas=${2:?$usage}; shift 2 ;;
    --repeat) repeat=${2:?$usage}; shift 2 ;;
    --quick) quick=1; shift ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) [ -z "$build" ] || { echo "$usage" >&2; exit 2; }; build=$1; shift ;;
  esac
done
[ -n "$build" ] || { echo "$usage" >&2; exit 2; }
case "$repeat" in ''|*[!0-9]*|0) echo "bench-whole-runs.sh: --repeat takes a positive number" >&2; exit 2 ;; esac
case "$blas" in ''|reference|openblas) ;; *) echo "bench-whole-runs.sh: --blas takes reference or openblas" >&2; exit 2 ;; esac
build=$(cd "$build" && pwd)
for t in programs/korvane/korvane programs/tessaly/tessaly standin/synthdb; do
  [ -x "$build/$t" ] || { echo "bench-whole-runs.sh: $build/$t is not built" >&2; exit 2; }
done
[ -x "$build/auxfiles/auxfiles_eqlhs" ] ||
  { echo "bench-whole-runs.sh: $build/auxfiles/auxfiles_eqlhs is not built (configure with -DZV_BENCHMARKS=ON)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench-whole-runs.sh: /usr/bin/time is not installed" >&2; exit 2; }
# The BLAS a program runs on, as the dynamic linker resolves it (the
# reference library's libblas.so.3 is a link the machine's alternatives
# could point at OpenBLAS): reference, openblas or unknown.
blas_of() {
  local lib
  lib=$(ldd "$1" | awk '$1 ~ /^lib(open)?blas/ && $3 ~ /^\// { print $3; exit }')
  case "$([ -z "$lib" ] || readlink -f "$lib")" in
    *openblas*) echo openblas ;;
    */blas/libblas.so*) echo reference ;;
    *) echo unknown ;;
  esac
}
blas_name() { case "$1" in openblas) echo "OpenBLAS" ;; *) echo "the $1 BLAS" ;; esac; }
# The configure argument that links a BLAS (an older commit's build names
# the reference BLAS itself unless told otherwise).
vendor_of() { case "$1" in openblas) echo OpenBLAS ;; *) echo Generic ;; esac; }
newblas=$(blas_of "$build/programs/korvane/korvane")
[ "$newblas" != unknown ] ||
  { echo "bench-whole-runs.sh: $build runs on neither the reference BLAS nor OpenBLAS" >&2; exit 2; }
[ -n "$blas" ] || blas=$newblas
if [ -z "$reference" ]; then
  reference=$(git -C "$here" merge-base HEAD main)
fi
reference=$(git -C "$here" rev-parse --verify "$reference^{commit}")
# Bytes are compared between builds on one BLAS only.
bytesblas=$newblas bytesnote=""
if [ "$blas" = "$newblas" ]; then
  bytesref=$(git -C "$here" rev-parse --verify "${bytesref:-$reference}^{commit}")
elif [ -n "$bytesref" ]; then
  bytesref=$(git -C "$here" rev-parse --verify "$bytesref^{commit}")
  bytesnote="built on $(blas_name "$newblas"), the new build's, not on $(blas_name "$blas"): bytes are compared only between builds on one BLAS"
else
  bytesnote="none: the new build runs on $(blas_name "$newblas") and the reference on $(blas_name "$blas"), whose results differ in rounding; bytes are compared only between builds on one BLAS (--bytes-reference builds a commit on $(blas_name "$newblas") for them)"
fi

work=$(mktemp -d "$build/wholeruns.XXXXXX")
if [ -n "${LINEAR_MATRIX_DIR:-}" ]; then
  matrices=$(mkdir -p "$LINEAR_MATRIX_DIR" && cd "$LINEAR_MATRIX_DIR" && pwd)
else
  matrices=$work/matrices
  mkdir "$matrices"
fi
cleanup() {
  git -C "$here" worktree remove --force "$work/src" >/dev/null 2>&1 || true
  git -C "$here" worktree remove --force "$work/bsrc" >/dev/null 2>&1 || true
  # Everything but the matrices, when they were written in here.
  find "$work" -mindepth 1 -maxdepth 1 ! -path "$matrices" -exec rm -rf {} +
  [ "$matrices" = "$work/matrices" ] || rmdir "$work"
}
trap cleanup EXIT

echo "reference:       $(git -C "$here" log -1 --format='%h %s' "$reference") (CPU ratios), on $(blas_name "$blas")"
if [ -n "$bytesref" ]; then
  echo "bytes reference: $(git -C "$here" log -1 --format='%h %s' "$bytesref") (byte comparisons), on $(blas_name "$bytesblas")"
fi
[ -z "$bytesnote" ] || echo "bytes reference: $bytesnote"
echo "new:             $build ($(git -C "$here" log -1 --format='%h' HEAD), $(git -C "$here" status --porcelain | grep -c . || true) files changed), on $(blas_name "$newblas")"
echo "matrices:        $matrices"

# A build of a commit in a worktree of its own, on the BLAS named:
# korvane and tessaly only.
build_commit() {   # commit folder tag name blas
  local commit=$1 src=$2 tag=$3 name=$4 with=$5
  git -C "$here" worktree add --detach "$src" "$commit" >/dev/null 2>&1
  echo "building the $name in $src/build, on $(blas_name "$with") ..."
  cmake -S "$src" -B "$src/build" -GNinja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_BENCHMARKS=OFF \
    -DBLA_VENDOR="$(vendor_of "$with")" >"$work/$tag-configure.log" 2>&1 ||
    { tail -20 "$work/$tag-configure.log" >&2; exit 1; }
  cmake --build "$src/build" -j"${JOBS:-6}" --target korvane tessaly >"$work/$tag-build.log" 2>&1 ||
    { tail -20 "$work/$tag-build.log" >&2; exit 1; }
  [ "$(blas_of "$src/build/programs/korvane/korvane")" = "$with" ] ||
    { echo "bench-whole-runs.sh: the $name build does not run on $(blas_name "$with")" >&2; exit 1; }
}
build_commit "$reference" "$work/src" ref reference "$blas"
refbuild=$work/src/build
bytesbuild=""
if [ -n "$bytesref" ]; then
  if [ "$bytesref" = "$reference" ] && [ "$bytesblas" = "$blas" ]; then
    bytesbuild=$refbuild
  else
    build_commit "$bytesref" "$work/bsrc" byt "bytes reference" "$bytesblas"
    bytesbuild=$work/bsrc/build
  fi
fi

# A base: synthdb's files and its Command file, with the example's
# statements in place of synthdb's own (its file names kept), an LU file
# saved from the first pass.  "shipped" takes the example folder itself.
make_base() {   # program regions dir
  local program=$1 regions=$2 dir=$3
  mkdir -p "$dir"
  if [ "$regions" = shipped ]; then
    cp "$here/examples/$program/"*.har "$dir/"
    cp "$here/examples/$program/$program.cmf" "$dir/$program.cmf"
  else
    local goods=$(( (regions * 14 + 5) / 10 ))
    "$build/standin/synthdb" --program "$program" --manifest "$here/standin/manifests/$program" --variant micro \
      --reg "$regions" --trd "$goods" --out "$dir" >/dev/null
    grep -E '^(file |log file|solution file|updated file|updated terminal)' "$dir/$program.cmf" >"$dir/files.cmf" || true
    grep -v -E '^(file |log file|solution file|updated file|updated terminal)' "$here/examples/$program/$program.cmf" \
      >"$dir/example.cmf"
    cat "$dir/files.cmf" "$dir/example.cmf" >"$dir/$program.cmf"
    rm -f "$dir/files.cmf" "$dir/example.cmf"
  fi
  echo "save LU file firstpass ;" >>"$dir/$program.cmf"
}

# One run of a build in a copy of the base; appends "cpu wall peakKB" to
# the run's times file.  The copies of all builds have names of one length,
# so that the folder written into the Solution file masks alike.
run_one() {   # build tag program base
  local b=$1 tag=$2 program=$3 base=$4
  local dir=$base.$tag
  rm -rf "$dir"
  cp -r "$base" "$dir"
  if ! (cd "$dir" && /usr/bin/time -f '%U %S %e %M' -o time.txt "$b/programs/$program/$program" -cmf "$program.cmf" \
        >run.out 2>&1); then
    echo "bench-whole-runs.sh: $program failed in $dir; its output ends:" >&2
    tail -20 "$dir/run.out" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$dir/time.txt" >>"$base.$tag.times"
}

# The first-step matrix of a base: a Johansen run of the new build in a copy
# of its own (its Command file without the method, the steps and the LU
# file, with an Equations file and the closure saved), the left-hand side
# formed from its files, checked against the sizes the run's log prints.
first_step_matrix() {   # program regions base
  local program=$1 regions=$2 base=$3
  local dir=$base.jo4 name=$program-r$2
  [ "$regions" != shipped ] || name=$program-shipped
  rm -rf "$dir"
  cp -r "$base" "$dir"
  grep -v -i -E '^ *(method|steps|save LU file) ' "$base/$program.cmf" >"$dir/$program.cmf"
  printf 'method = johansen ;\nequations file = firststep ;\nsave environment file firststep ;\n' >>"$dir/$program.cmf"
  if ! (cd "$dir" && "$build/programs/$program/$program" -cmf "$program.cmf" >run.out 2>&1); then
    echo "bench-whole-runs.sh: the Johansen run of $program failed in $dir; its output ends:" >&2
    tail -20 "$dir/run.out" >&2
    exit 1
  fi
  local made
  made=$("$build/auxfiles/auxfiles_eqlhs" "$dir/firststep.eq4" "$dir/firststep.en4" "$matrices/$name.mtx") ||
    { echo "bench-whole-runs.sh: no first-step matrix for $program on the $regions base" >&2; exit 1; }
  local log=$dir/$program.log rows entries
  rows=$(grep -m1 -o 'Total number of endogenous variables is [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  entries=$(grep -A1 -m1 'Total number of nonzero entries' "$log" | grep -o 'matrix is [0-9]*' | grep -o '[0-9]*$' || echo 0)
  if [ "${made##*: }" != "rows $rows columns $rows entries $entries" ]; then
    echo "bench-whole-runs.sh: $name.mtx has ${made##*: }, the Johansen run's log rows $rows entries $entries" >&2
    exit 1
  fi
  echo "first-step matrix: $name.mtx, ${made##*: } as the run's log"
}

korvane_sizes=(5 10 14 20) tessaly_sizes=(5 10 20 30)
if [ "$quick" = 1 ]; then korvane_sizes=(5 10 14); tessaly_sizes=(5 10 20); fi
tags=(ref new)
declare -A buildOf=([ref]=$refbuild [new]=$build [byt]=$bytesbuild)
# The runs the byte comparisons take as their reference.
bytag=ref
[ "$bytesbuild" = "$refbuild" ] || bytag=byt
compared=0 differ=0
summary=$work/summary.txt
: >"$summary"
for program in korvane tessaly; do
  sizes_var=${program}_sizes[@]
  for regions in shipped "${!sizes_var}"; do
    base=$work/$program-$regions
    make_base "$program" "$regions" "$base"
    for ((k = 1; k <= repeat; ++k)); do
      for tag in "${tags[@]}"; do run_one "${buildOf[$tag]}" "$tag" "$program" "$base"; done
    done
    first_step_matrix "$program" "$regions" "$base"
    if [ -n "$bytesbuild" ] && { [ "$regions" = shipped ] || [ "$regions" = 10 ]; }; then
      [ "$bytag" = ref ] || run_one "$bytesbuild" byt "$program" "$base"
      for f in firstpass.lu4 "$program.sl4"; do
        compared=$((compared + 1))
        if ! python3 - "$base.$bytag/$f" "$base.new/$f" "$base.$bytag" "$base.new" \
             "$bytesbuild/programs/$program/$program" "$build/programs/$program/$program" <<'EOF'
import re
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
# A run's folder and the program's path are recorded in blank-padded
# fields: each becomes a placeholder padded to the same length, so the
# fields agree when the rest does.
def mask(data, folder, program):
    for text, tag in ((program, b"<program>"), (folder, b"<run folder>")):
        data = data.replace(text.encode(), tag.ljust(len(text), b" "))
    return re.sub(rb"at \d\d:\d\d:\d\d on \d\d-[A-Z]{3}-\d{4}", b"at hh:mm:ss on dd-mmm-yyyy", data)
sys.exit(0 if mask(a, sys.argv[3], sys.argv[5]) == mask(b, sys.argv[4], sys.argv[6]) else 1)
EOF
        then
          echo "DIFFERENT: $program on the $regions base: $f of the new build differs from that of $(git -C "$here" log -1 --format=%h "$bytesref")" >&2
          differ=$((differ + 1))
        else
          echo "same bytes: $program on the $regions base: $f of the new build and of $(git -C "$here" log -1 --format=%h "$bytesref")"
        fi
      done
    fi
    log=$base.new/$program.log
    rows=$(grep -m1 -o 'Total number of endogenous variables is [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    entries=$(grep -A1 -m1 'Total number of nonzero entries' "$log" | grep -o 'matrix is [0-9]*' | grep -o '[0-9]*$' || echo 0)
    for tag in "${tags[@]}"; do
      l=$base.$tag/$program.log
      analyses=$(grep -c 'Calling MA48AG\.\]' "$l" || true)
      factors=$(grep -c 'Calling MA48BG\.\]' "$l" || true)
      newpos=$(grep -c 'one entry in new position' "$l" || true)
      tri=$(grep -c 'would be no longer triangular' "$l" || true)
      # The median of the repeats.
      read -r cpu wall peak < <(sort -n "$base.$tag.times" | awk '{ c[NR] = $1; w[NR] = $2; m[NR] = $3 }
        END { k = int((NR + 1) / 2); print c[k], w[k], m[k] }')
      echo "$program $regions $tag $rows $entries $analyses $factors $newpos $tri $cpu $wall $peak" >>"$summary"
    done
  done
done

python3 - "$summary" <<'EOF'
import math
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
runs = {}
for program, regions, tag, nrow, entries, analyses, factors, newpos, tri, cpu, wall, peak in rows:
    runs.setdefault((program, regions), {})[tag] = dict(rows=int(nrow), entries=int(entries), analyses=int(analyses),
        factors=int(factors), newpos=int(newpos), tri=int(tri), cpu=float(cpu), wall=float(wall), peak=int(peak) / 1024)
tags = [t for t in ("ref", "new") if any(t in v for v in runs.values())]
head = f"{'program':8} {'base':>7} {'rows':>8} {'entries':>9}"
for t in tags:
    head += f" | {t}: {'an/fac':>6} {'newpos':>6} {'CPU s':>7} {'wall s':>7} {'peak MB':>7}"
head += " | CPU new/ref"
print(head)
for (program, regions), v in runs.items():
    n = v["new"]
    line = f"{program:8} {regions:>7} {n['rows']:>8} {n['entries']:>9}"
    for t in tags:
        r = v[t]
        line += (f" | {t}: {str(r['analyses']) + '/' + str(r['factors']):>6} {str(r['newpos']) + '+' + str(r['tri']):>6}"
                 f" {r['cpu']:7.2f} {r['wall']:7.2f} {r['peak']:7.0f}")
    ref = max(v["ref"]["cpu"], 1e-3)
    line += f" | {n['cpu'] / ref:11.3f}"
    print(line)
print("(an/fac: full analyses / factorisations; newpos: reuse refused for an entry in a new position"
      " + for a triangular block)")
print()
print("Cost exponents, CPU against LHS entries:")
for program in ("korvane", "tessaly"):
    bases = [(k[1], v) for k, v in runs.items() if k[0] == program and k[1] != "shipped"]
    for t in tags:
        pts = [(math.log(v["new"]["entries"]), math.log(max(v[t]["cpu"], 1e-3))) for _, v in bases]
        steps = [f"{(b[1] - a[1]) / (b[0] - a[0]):.2f}" for a, b in zip(pts, pts[1:]) if b[0] > a[0]]
        top = pts[1:]
        fit = ""
        if len(top) >= 2:
            mx = sum(p[0] for p in top) / len(top)
            my = sum(p[1] for p in top) / len(top)
            sxx = sum((p[0] - mx) ** 2 for p in top)
            if sxx > 0:
                fit = f"{sum((p[0] - mx) * (p[1] - my) for p in top) / sxx:.2f}"
        print(f"  {program} {t}: between neighbouring bases {' '.join(steps)}; from the second base on {fit}")
EOF
echo
echo "CPU ratios: the new build on $(blas_name "$newblas") against $(git -C "$here" log -1 --format=%h "$reference") on $(blas_name "$blas")"
if [ -n "$bytesbuild" ]; then
  echo "$compared files compared byte for byte against $(git -C "$here" log -1 --format=%h "$bytesref") on $(blas_name "$bytesblas") (LU file of the first pass, Solution file), $differ differ"
else
  echo "no files compared byte for byte: $bytesnote"
fi
echo "first-step matrices in $matrices"
[ "$differ" -eq 0 ]
