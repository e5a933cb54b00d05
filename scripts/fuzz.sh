#!/bin/sh
# Runs one fuzz target for a bounded time.
#
#     scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options ...]
#
# TARGET is one of the targets fuzz/CMakeLists.txt lists in
# ZV_FUZZ_TARGETS (read from there).  Configures (once) and
# builds a clang build with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (BUILD_DIR overrides), then
# fuzzes from the seed corpus and the regression corpus.  New interesting
# inputs go to build-fuzz/corpus/TARGET, not into the repository; a failing
# input is written to build-fuzz/artifacts/TARGET/ and belongs, once
# mended, in fuzz/regressions/TARGET/.  An allocation of more than 1 GB, or
# a process over 1 GB, counts as a failure.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options ...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)

# The targets: the words of the set(ZV_FUZZ_TARGETS ...) command, which may
# run over several lines.
targets=$(sed -n '/^set(ZV_FUZZ_TARGETS/,/)/p' "$root/fuzz/CMakeLists.txt" |
    sed -e 's/^set(ZV_FUZZ_TARGETS//' -e 's/).*$//' | tr -s ' \t\n' ' ' | sed -e 's/^ //' -e 's/ $//')
if [ -z "$targets" ]; then
    echo "$0: no ZV_FUZZ_TARGETS in $root/fuzz/CMakeLists.txt" >&2
    exit 2
fi
known=no
for t in $targets; do
    if [ "$t" = "$target" ]; then known=yes; fi
done
if [ $known = no ]; then
    echo "$0: unknown target '$target' ($(echo "$targets" | sed 's/ /, /g'))" >&2
    exit 2
fi

# The longest input worth trying: the target's own, else twice its largest
# seed, at least 2048.
case $target in
    harray_read) max_len=4096 ;;
    cmf_read) max_len=2048 ;;
    stored_input) max_len=2048 ;;
    text_read) max_len=4096 ;;
    extra_statements) max_len=2048 ;;
    environment_read) max_len=65536 ;;
    closure_statements) max_len=2048 ;;
    update_extrapolation) max_len=8192 ;;
    *)
        max_len=2048
        for f in "$root/fuzz/corpus/$target"/* "$root/fuzz/corpus/$target"/*/*; do
            [ -f "$f" ] || continue
            size=$(wc -c < "$f")
            if [ $((2 * size)) -gt $max_len ]; then max_len=$((2 * size)); fi
        done
        ;;
esac
case $seconds in
    ''|*[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac

build=${BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-6}

if [ ! -f "$build/CMakeCache.txt" ]; then
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZV_FUZZ=ON -DZV_BENCHMARKS=OFF -DZV_BOUNDS_CHECK=ON \
        -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$build" -j"$jobs" --target "zv_fuzz_$target"

work=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$work" "$artifacts"

# A dictionary of the input's words, when the target has one.
dict=
if [ -f "$root/fuzz/$target.dict" ]; then
    dict=-dict=$root/fuzz/$target.dict
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:malloc_context_size=10}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz/zv_fuzz_$target" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=1024 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 $dict "$@" \
    "$work" "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"
