#!/usr/bin/env bash
# Builds every libFuzzer target with clang, AddressSanitizer and UBSan in its own build folder and
# runs each from its seed corpus. Fails on any crash, time-out or out-of-memory, naming the
# reproducer.
#
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_ONLY      run only targets whose name matches this extended regular expression
#   FUZZ_BUILD     build folder (default build-fuzz)
#   FUZZ_PLANTED_CRASH=1  also build the target with a planted crash (the harness's own test)
#   FUZZ_OPT       optimisation of the build (default -O1; the CI smoke run builds at -O0, which
#                  compiles about three times faster and is plenty for ten seconds a target)
set -uo pipefail
cd "$(dirname "$0")/.."
# Compiler cache entries keyed relative to the checkout, so another clone of the same tree hits them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

SECONDS_EACH="${FUZZ_SECONDS:-60}"
OPT="${FUZZ_OPT:--O1}"
BUILD="${FUZZ_BUILD:-build-fuzz}"
ONLY="${FUZZ_ONLY:-.}"
PLANTED="OFF"
if [ "${FUZZ_PLANTED_CRASH:-0}" = "1" ]; then PLANTED="ON"; fi

bash scripts/install-deps.sh || exit 1

mkdir -p "$BUILD"
echo "fuzz: building the targets in $BUILD"
if ! CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$OPT -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$OPT -g1" \
      -DLORIMO_FUZZ=ON -DLORIMO_FUZZ_PLANTED_CRASH="$PLANTED" -DLORIMO_BUILD_TESTS=OFF >"$BUILD/configure.log" 2>&1; then
  echo "fuzz: configure failed:"; tail -30 "$BUILD/configure.log"; exit 1
fi
if ! cmake --build "$BUILD" --target fuzz_targets -j "$(nproc)" >"$BUILD/build.log" 2>&1; then
  echo "fuzz: build failed:"; grep -E "error" "$BUILD/build.log" | head -30; tail -20 "$BUILD/build.log"; exit 1
fi

RUNS="$BUILD/runs"
mkdir -p "$RUNS"
failed=0
ran=0
printf '%-28s %12s %10s  %s\n' "target" "executions" "exec/s" "result"
while IFS=$'\t' read -r name program seeds dict rss timeout maxlen mallocmb; do
  [ -n "$name" ] || continue
  echo "$name" | grep -Eq "$ONLY" || continue
  ran=$((ran + 1))
  dir="$RUNS/$name"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  # New inputs go to a scratch corpus; the seeds in the repository are only read.
  args=(-max_total_time="$SECONDS_EACH" -rss_limit_mb="$rss" -malloc_limit_mb="${mallocmb:-$rss}" -timeout="$timeout"
        -artifact_prefix="$dir/" -print_final_stats=1)
  [ "$dict" != "-" ] && args+=(-dict="$dict")
  [ "$maxlen" != "0" ] && args+=(-max_len="$maxlen")
  corpora=("$dir/corpus")
  [ -d "$seeds" ] && corpora+=("$seeds")
  timeout $((SECONDS_EACH + 120)) "$program" "${args[@]}" "${corpora[@]}" >"$dir/log" 2>&1
  status=$?
  execs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$dir/log" | grep -Eo '[0-9]+$' | tail -1)
  persec=$(grep -Eo 'exec/s: *[0-9]+' "$dir/log" | grep -Eo '[0-9]+$' | tail -1)
  reproducer=$(grep -Eo 'Test unit written to [^ ]+' "$dir/log" | sed 's/Test unit written to //' | tail -1)
  if [ "$status" -eq 0 ] && [ -z "$reproducer" ]; then
    result="clean"
  else
    failed=$((failed + 1))
    kind=$(grep -Eo 'ERROR: libFuzzer: [a-z-]+|ERROR: AddressSanitizer: [a-zA-Z-]+|runtime error|SUMMARY: [A-Za-z]+: [a-z-]+' "$dir/log" | head -1)
    result="FAILED (${kind:-exit $status}) reproducer: ${reproducer:-none written}, log: $dir/log"
  fi
  printf '%-28s %12s %10s  %s\n' "$name" "${execs:-?}" "${persec:-?}" "$result"
done <"$BUILD/fuzz-targets.txt"

if [ "$ran" -eq 0 ]; then echo "fuzz: no target matched '$ONLY'"; exit 1; fi
if [ "$failed" -gt 0 ]; then echo "fuzz: $failed of $ran targets found a problem"; exit 1; fi
echo "fuzz: all $ran targets ran clean for ${SECONDS_EACH} s each"
