#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (run as root).
#
#   install-deps.sh [--ccache]               also ccache, which the build
#                                            uses when it is there (a
#                                            machine that builds again and
#                                            again; a fresh CI machine gains
#                                            nothing from an empty cache)
#   install-deps.sh --matrices [<dir>]       the benchmark's real matrices
set -euo pipefail
pkgs=(cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev libblas-dev python3
      liblapack-dev libsuitesparse-dev)
if [ "${1:-}" = "--ccache" ]; then
  pkgs+=(ccache)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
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
