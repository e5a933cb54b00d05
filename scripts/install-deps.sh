#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (run as root).
#
#   install-deps.sh [--ccache]               also ccache, which the build
#                                            uses when it is there (a
#                                            machine that builds again and
#                                            again; a fresh CI machine gains
#                                            nothing from an empty cache)
#   install-deps.sh --openblas               also the serial (one-thread)
#                                            OpenBLAS, for builds configured
#                                            with -DBLA_VENDOR=OpenBLAS; the
#                                            reference BLAS stays the
#                                            machine's libblas.so.3, so a
#                                            default build runs on it still
#   install-deps.sh --matrices [<dir>]       the benchmark's real matrices
set -euo pipefail
pkgs=(cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev libblas-dev python3
      liblapack-dev libsuitesparse-dev)
if [ "${1:-}" = "--ccache" ]; then
  pkgs+=(ccache)
fi
if [ "${1:-}" = "--openblas" ]; then
  pkgs+=(libopenblas0-serial libopenblas-serial-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# An installed OpenBLAS registers itself as the system's BLAS and LAPACK
# above the reference libraries, and every default build would then run
# on it.  The reference libraries are pinned (manual mode) before any
# install, so a later OpenBLAS leaves the links where they are; a build
# reaches OpenBLAS only by naming it.
pin_reference() {
  local arch
  arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -dumpmachine)
  local lib=/usr/lib/$arch
  local pair
  for pair in "libblas.so.3:blas/libblas.so.3" "libblas.so:blas/libblas.so" \
              "liblapack.so.3:lapack/liblapack.so.3" "liblapack.so:lapack/liblapack.so"; do
    local name=${pair%%:*} target=$lib/${pair#*:}
    if [ -e "$target" ] && update-alternatives --list "$name-$arch" >/dev/null 2>&1; then
      update-alternatives --set "$name-$arch" "$target" >/dev/null
    fi
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  if [ "${1:-}" = "--openblas" ]; then
    # The reference libraries first, so that they can be pinned before
    # OpenBLAS arrives.
    ref=()
    for p in "${missing[@]}"; do
      case "$p" in libopenblas*) ;; *) ref+=("$p") ;; esac
    done
    [ ${#ref[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${ref[@]}"
    pin_reference
  fi
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = "--openblas" ]; then
  pin_reference
fi

# Real matrices for the sparse LU benchmark, taken from Debian's r-cran-matrix
# package (R itself is not needed).  Offline or without the package, the
# benchmark skips those cases and says so; this never fails the install.
fetch_matrices() {
  local dest="${1:-build/linear/matrices}"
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
if [ "${1:-}" = "--matrices" ]; then
  fetch_matrices "${2:-build/linear/matrices}"
fi
