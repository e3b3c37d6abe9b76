#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UBSan, and runs them.
#
#   scripts/fuzz.sh [--keep-going] TARGET|all SECONDS [libFuzzer options...]
#
# TARGET is one of: path_text shape_json document clipboard iron_file expression ini tsv svg automation
# catalog_shop shop_index catalog_exchange catalog_archive letter_stamps update_check repository
# backdrop vector_export stl_export. Each target runs
# for SECONDS on inputs of at most 4 KB; an input that takes more than a second is a hang. The
# working corpus grows in build/fuzz/corpus/TARGET, starting from fuzz/corpus-regressions/TARGET;
# a failing input is written to build/fuzz/findings/TARGET/ and the run stops there, unless
# --keep-going is given (then every finding is written and the run goes on to the end). A new
# finding, once mended, belongs in fuzz/corpus-regressions/TARGET/, where the replay test runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(path_text shape_json document clipboard iron_file expression ini tsv svg automation
  catalog_shop shop_index catalog_exchange catalog_archive letter_stamps update_check repository
  backdrop vector_export stl_export)

keep_going=()
if [ "${1:-}" = "--keep-going" ]; then
  keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  shift
fi
if [ $# -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
which=$1
seconds=$2
shift 2
if [ "$which" = all ]; then
  run=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $which "* ]]; then
  run=("$which")
else
  echo "Unknown fuzz target '$which'; one of: ${targets[*]} all" >&2
  exit 2
fi

"$root/scripts/setup.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIVORA_FUZZ=ON \
  -DSKIVORA_BUILD_TESTS=OFF -DSKIVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${run[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
status=0
for t in "${run[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  dict=()
  if [ -f "$root/fuzz/dictionaries/$t.dict" ]; then dict=(-dict="$root/fuzz/dictionaries/$t.dict"); fi
  echo "== $t for $seconds s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=1 -max_len=4096 -rss_limit_mb=2560 \
    -artifact_prefix="$findings/" "${dict[@]}" "${keep_going[@]}" "$@" \
    "$corpus" "$root/fuzz/corpus-regressions/$t" || status=$?
done
exit $status
