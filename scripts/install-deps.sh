#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (run as root): the
# compilers and tools, the test and benchmark libraries, LAPACK and both
# BLAS libraries, the serial (one-thread) OpenBLAS that a default build
# links and the reference BLAS that a build configured with
# -DBLA_VENDOR=Generic links (README.md, "Tests and CI").  The reference
# libraries stay the machine's libblas.so.3 and liblapack.so.3 (below).
#
#   install-deps.sh [--ccache] [--matrices [<dir>]]
#
#   --ccache             also ccache, which the build uses when it is there
#                        (a machine that builds again and again; a fresh CI
#                        machine gains nothing from an empty cache)
#   --matrices [<dir>]   the sparse LU benchmark's real matrices, into <dir>
#                        (build/linear/matrices by default)
#
# The options combine, in any order.  --openblas, which once added OpenBLAS,
# is still accepted and changes nothing.
set -euo pipefail
usage="usage: install-deps.sh [--ccache] [--matrices [<dir>]]"
ccache=0 matrices=0 matrix_dir=build/linear/matrices
while [ $# -gt 0 ]; do
  case "$1" in
    --ccache) ccache=1; shift ;;
    --openblas) shift ;;
    --matrices)
      matrices=1
      shift
      if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then matrix_dir=$1; shift; fi ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# xfsprogs: a whole-run test cuts the power of a loop xfs it makes; bindfs:
# whole runs on a FUSE mount (each where the machine lets it mount one).
ref_pkgs=(cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev libblas-dev python3
          liblapack-dev libsuitesparse-dev xfsprogs bindfs)
[ "$ccache" = 0 ] || ref_pkgs+=(ccache)
openblas_pkgs=(libopenblas0-serial libopenblas-serial-dev)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# An installed OpenBLAS registers itself as the system's BLAS and LAPACK
# above the reference libraries, and every program linked with libblas.so.3
# (a build configured for the reference BLAS, other software of the
# machine) would then run on it.  The reference libraries are pinned
# (manual mode) before OpenBLAS is installed, so that its arrival leaves the
# links where they are: a build runs on OpenBLAS only by linking
# libopenblas.so.0, as a default build does.  That name is pinned to the
# serial flavour, so that a threaded OpenBLAS installed later does not
# take the cores the servants need.
pin_links() {
  local arch
  arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -dumpmachine)
  local lib=/usr/lib/$arch
  local pair
  for pair in "libblas.so.3:blas/libblas.so.3" "libblas.so:blas/libblas.so" \
              "liblapack.so.3:lapack/liblapack.so.3" "liblapack.so:lapack/liblapack.so" \
              "libopenblas.so.0:openblas-serial/libopenblas.so.0" "libopenblas.so:openblas-serial/libopenblas.so"; do
    local name=${pair%%:*} target=$lib/${pair#*:}
    if [ -e "$target" ] && update-alternatives --list "$name-$arch" >/dev/null 2>&1; then
      update-alternatives --set "$name-$arch" "$target" >/dev/null
    fi
  done
}

mapfile -t missing_ref < <(missing_of "${ref_pkgs[@]}")
mapfile -t missing_openblas < <(missing_of "${openblas_pkgs[@]}")
if [ ${#missing_ref[@]} -gt 0 ] || [ ${#missing_openblas[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  # The reference libraries first, so that they are pinned before OpenBLAS
  # arrives.
  [ ${#missing_ref[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing_ref[@]}"
  pin_links
  [ ${#missing_openblas[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing_openblas[@]}"
fi
pin_links

# Real matrices for the sparse LU benchmark, taken from Debian's r-cran-matrix
# package (R itself is not needed).  Offline or without the package, the
# benchmark skips those cases and says so; this never fails the install.
fetch_matrices() {
  local dest=$1
  mkdir -p "$dest"
  local tmp
  tmp=$(mktemp -d) || return 0
  ( cd "$tmp" && apt-get download r-cran-matrix >/dev/null 2>&1 ) || { echo "r-cran-matrix not downloadable: skipping the real matrices"; rm -rf "$tmp"; return 0; }
  dpkg -x "$tmp"/r-cran-matrix_*.deb "$tmp/x" 2>/dev/null || { rm -rf "$tmp"; return 0; }
  for f in pores_1.mtx lund_a.mtx; do
    local found
    found=$(find "$tmp/x" -name "$f*" | head -n 1)
    if [ -n "$found" ]; then
      case "$found" in
        *.gz) gzip -dc "$found" > "$dest/$f" ;;
        *) cp "$found" "$dest/$f" ;;
      esac
      echo "matrix $f in $dest"
    else
      echo "matrix $f not found in r-cran-matrix"
    fi
  done
  rm -rf "$tmp"
}
if [ "$matrices" = 1 ]; then
  fetch_matrices "$matrix_dir"
fi
