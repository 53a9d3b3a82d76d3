#!/usr/bin/env bash
# Soak test: `zemsnap replay` over every real drawing with a long generated
# cursor path (moves onto vertices, midpoints, segments and tracking lines,
# dwells and waits that acquire and release tracking points, removals,
# setting changes), under AddressSanitizer, watching the memory footprint.
#
#   scripts/soak.sh [-n MOVES] [-j JOBS]
#
#   -n MOVES  moves of each drawing's path (default 40000, or SOAK_MOVES);
#             by hand, try 200000 or more
#   -j JOBS   drawings soaked at once (default: the number of cores)
#
# Drawings: every *.dxf / *.DXF in ZEMSNAP_DRAWINGS (default: shared/drawings
# beside the repository). For each drawing it
#   1. imports it with the AddressSanitizer build of zemsnap (build-asan) and
#      generates the scene from the imported geometry (tests/soak/soak_tool);
#   2. replays the scene under AddressSanitizer and LeakSanitizer: exit 0, no
#      report, and one output line per move;
#   3. replays it again with the optimised build (build): the output must be
#      identical, and its resident memory must hold steady over the replay.
#      The memory is watched against the replay's progress, its output lines
#      (soak_tool measure), so the import and the scene's parsing before the
#      first move count as start-up however long they take: the highest
#      sample while the last quarter of the output was written may exceed
#      that of the second quarter by at most 1 MB. The AddressSanitizer run,
#      whose allocator keeps freed memory in quarantine, gets a loose bound
#      (10% + 8 MB) that only gross growth breaks. A replay too short for a
#      sample in each quarter fails too: give it more moves.
# Builds what is missing, configured as scripts/test.sh configures it. The
# build folders are build and build-asan (those of scripts/test.sh), the work
# files go to build-soak/; SOAK_BUILD, SOAK_ASAN_BUILD and SOAK_WORK name
# others, relative to the repository or absolute.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

moves=${SOAK_MOVES:-40000}
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    -n) moves=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,32p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

drawings=${ZEMSNAP_DRAWINGS:-$root/../shared/drawings}
if [ ! -d "$drawings" ]; then
  echo "soak.sh: no drawings folder $drawings (set ZEMSNAP_DRAWINGS)" >&2
  exit 1
fi
drawings=$(cd "$drawings" && pwd)
mapfile -t files < <(find "$drawings" -maxdepth 1 -type f \( -name '*.dxf' -o -name '*.DXF' \) | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "soak.sh: no DXF drawing in $drawings" >&2
  exit 1
fi

scripts/install-deps.sh
build_zemsnap() {  # build-dir, extra cmake args...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DZEMSNAP_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target zemsnap >/dev/null
}
# A folder given relative is taken from the repository, an absolute one as it is.
from_root() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$root/$1" ;; esac; }
release_build=$(from_root "${SOAK_BUILD:-build}")
asan_build=$(from_root "${SOAK_ASAN_BUILD:-build-asan}")
soak_dir=$(from_root "${SOAK_WORK:-build-soak}")
build_zemsnap "$release_build"
build_zemsnap "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DZEMSNAP_SANITIZE=ON
[ -f "$soak_dir/tool/build.ninja" ] || cmake -S tests/soak -B "$soak_dir/tool" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$soak_dir/tool" >/dev/null
tool=$soak_dir/tool/soak_tool
zemsnap=$release_build/bin/zemsnap
zemsnap_asan=$asan_build/bin/zemsnap
work=$soak_dir/run
rm -rf "$work"
mkdir -p "$work"

# kb FILE KEY: a value of soak_tool measure's line.
kb() { grep -Eo "$2=[0-9]+" "$1" | cut -d= -f2; }

soak_one() {  # drawing
  local dxf=$1 name
  name=$(basename "$dxf")
  name=${name%.*}
  local w=$work/$name
  mkdir -p "$w"
  fail() { echo "$name: FAILED: $*" > "$w/result"; }

  if ! "$zemsnap_asan" import "$dxf" -o "$w/geometry.json" 2>"$w/import.err"; then
    fail "import: $(tail -1 "$w/import.err")"; return
  fi
  "$tool" scene "$w/geometry.json" "$dxf" "$moves" 1 "$w/scene.json" >"$w/scene.txt"
  local started=$SECONDS
  if ! ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$tool" measure "$w/asan.mem" -- "$zemsnap_asan" replay "$w/scene.json" >"$w/asan.out" 2>"$w/asan.err"; then
    fail "replay under AddressSanitizer: $(grep -m1 -E 'ERROR|SUMMARY|zemsnap:' "$w/asan.err" || tail -1 "$w/asan.err")"; return
  fi
  local asan_seconds=$((SECONDS - started))
  local moved
  moved=$(grep -c '"move"' "$w/asan.out" || true)
  if [ "$moved" -ne "$moves" ]; then
    fail "$moved move lines for $moves moves"; return
  fi
  if ! "$tool" measure "$w/release.mem" -- "$zemsnap" replay "$w/scene.json" >"$w/release.out" 2>"$w/release.err"; then
    fail "replay: $(tail -1 "$w/release.err")"; return
  fi
  if ! cmp -s "$w/asan.out" "$w/release.out"; then
    fail "the optimised and the AddressSanitizer builds replayed differently"; return
  fi
  local run
  for run in release asan; do
    if grep -Eq 'quarter_samples=([0-9]+/)*0(/|$| )' "$w/$run.mem"; then
      fail "the replay ($run) went by too fast to watch its memory ($(grep -Eo 'quarter_samples=[0-9/]+' "$w/$run.mem")); give more moves with -n"
      return
    fi
  done
  local rload rq2 rq4 aload aq2 aq4
  rload=$(kb "$w/release.mem" load_kb); rq2=$(kb "$w/release.mem" q2_kb); rq4=$(kb "$w/release.mem" q4_kb)
  aload=$(kb "$w/asan.mem" load_kb); aq2=$(kb "$w/asan.mem" q2_kb); aq4=$(kb "$w/asan.mem" q4_kb)
  local memory="resident memory over the replay optimised ${rq2} -> ${rq4} KB (start-up peak ${rload} KB), under AddressSanitizer ${aq2} -> ${aq4} KB (start-up peak ${aload} KB)"
  if [ "$rq4" -gt $((rq2 + 1024)) ]; then
    fail "memory grew during the replay: $memory"; return
  fi
  if [ "$aq4" -gt $((aq2 + aq2 / 10 + 8192)) ]; then
    fail "memory grew during the replay under AddressSanitizer: $memory"; return
  fi
  echo "$name: ok, $moves moves ($(cut -d, -f2 "$w/scene.txt" | sed 's/^ //')), ${asan_seconds}s under AddressSanitizer; $memory" > "$w/result"
}

echo "== soak: ${#files[@]} drawings from $drawings, $moves moves each, $jobs at a time"
for dxf in "${files[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  soak_one "$dxf" &
done
wait

failed=0
for dxf in "${files[@]}"; do
  name=$(basename "$dxf")
  name=${name%.*}
  if [ -f "$work/$name/result" ]; then cat "$work/$name/result"; else echo "$name: FAILED: no result"; fi
  grep -q ': ok,' "$work/$name/result" 2>/dev/null || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED (work files in $work)" >&2
  exit 1
fi
echo "soak: ${#files[@]} drawings replayed clean, memory steady"
