#!/bin/sh
# Rewrites the goldens of every toy manifest with the axwrite of a build:
#   standin/goldens/regenerate.sh <build dir>
# Review the differences (git diff --stat, the maps) before committing.
set -eu
build=${1:?usage: regenerate.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)
for pair in basic:toy empty:toyempty sets:toysets data:toydata edges:toyedges sim:toysim simu:toysimu cp:toycp closure:toyclosure ts:toyts newton:toynewton post:toypost; do
  model=${pair%%:*}
  program=${pair#*:}
  out="$here/toy-$model"
  mkdir -p "$out"
  "$build/standin/axwrite" --program "$program" --manifest "$here/../manifests/toy-$model" --out "$out"
done
# The model programs' manifests.
mkdir -p "$here/darnish"
"$build/standin/axwrite" --program darnish --manifest "$here/../manifests/darnish" --out "$here/darnish"
mkdir -p "$here/ombrel"
"$build/standin/axwrite" --program ombrel --manifest "$here/../manifests/ombrel" --out "$here/ombrel"
mkdir -p "$here/korvane"
"$build/standin/axwrite" --program korvane --manifest "$here/../manifests/korvane" --out "$here/korvane"
# korvane's statement part, the pair of its data program.
mkdir -p "$here/korvane-statements"
"$build/standin/axwrite" --program korvane --manifest "$here/../manifests/korvane" --out "$here/korvane-statements" --statements
