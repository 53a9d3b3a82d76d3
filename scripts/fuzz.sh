#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UBSan and the
# coverage instrumentation of the library) and runs each for a time budget,
# seeded by its committed corpus under fuzz/corpus/<name>/.
#
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [--merge] [NAME...]
#
#   -t SECONDS  budget of each fuzzer (default 60; CI passes a small one)
#   -j JOBS     run each fuzzer in libFuzzer's fork mode with JOBS workers
#   --merge     afterwards, add to the committed corpus the inputs of this run
#               that reach code its seeds do not (for runs by hand)
#   NAME        api, scene, dxf (default: all that were built)
#
# What a run finds beyond the committed corpus stays in
# build-fuzz/corpus/<name>/; a crash, leak or timeout leaves its input in
# build-fuzz/artifacts/ and makes the script fail. Reproduce one with
#   build-fuzz/fuzz/zemsnap_<name>_fuzzer build-fuzz/artifacts/<file>
# Environment: FUZZ_BUILD_DIR (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

budget=60
jobs=0
merge=0
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) budget=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done

scripts/install-deps.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
root=$PWD
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEMSNAP_BUILD_FUZZERS=ON -DZEMSNAP_SANITIZE=ON -DZEMSNAP_WERROR=ON \
  -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_APPS=ON -DZEMSNAP_BUILD_VIEWER=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/fuzz/zemsnap_*_fuzzer; do
    n=${f##*/zemsnap_}
    names+=("${n%_fuzzer}")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
failed=0
summary=()
for name in "${names[@]}"; do
  bin="$build/fuzz/zemsnap_${name}_fuzzer"
  seeds="$root/fuzz/corpus/$name"
  work="$build/corpus/$name"
  if [ ! -x "$bin" ]; then
    echo "fuzz.sh: no fuzzer named $name ($bin)" >&2
    exit 2
  fi
  mkdir -p "$work" "$seeds"
  args=(-max_total_time="$budget" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$name-")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="$root/fuzz/$name.dict")
  [ -f "fuzz/$name.options" ] && read -r -a extra < "fuzz/$name.options" && args+=("${extra[@]}")
  [ "$jobs" -gt 0 ] && args+=(-fork="$jobs" -ignore_crashes=0)
  log="$build/fuzz-$name.log"
  echo "== $name: ${budget}s, seeds $seeds"
  # New inputs go to the first folder, the committed seeds stay as they are.
  # Run from the artifacts folder: fork mode's workers write slow inputs to
  # the current folder whatever the prefix.
  if (cd "$build/artifacts" && "$bin" "${args[@]}" "$work" "$seeds") >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
    grep -E "ERROR|invariant violated|SUMMARY|Test unit written" "$log" | head -20 >&2 || true
  fi
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1 || true)
  if [ -z "$runs" ]; then  # fork mode prints no final stats; its last status line counts
    runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  fi
  rate=$(grep -Eo 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1 || true)
  [ -z "$rate" ] && [ -n "$runs" ] && rate=$((runs / budget))
  line="$name: $status, ${runs:-?} executions in ${budget}s (${rate:-?}/s), corpus $(ls "$seeds" | wc -l) seeds + $(ls "$work" | wc -l) found; log ${log#"$root"/}"
  echo "$line"
  summary+=("$line")
  if [ "$merge" -eq 1 ] && [ "$status" = ok ]; then
    # Only inputs that reach code the seeds do not: the seed set stays small.
    "$bin" -set_cover_merge=1 -use_counters=0 "$seeds" "$work" >>"$log" 2>&1
    echo "$name: committed corpus now $(ls "$seeds" | wc -l) files"
  fi
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $failed
