#!/usr/bin/env bash
# The fuzz harness can fail: a target with a planted crash must make the run fail and name the
# reproducer it wrote.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(FUZZ_PLANTED_CRASH=1 FUZZ_ONLY='^fuzz_planted_crash$' FUZZ_SECONDS=5 bash scripts/fuzz.sh 2>&1)
status=$?
echo "$out" | tail -3
if [ "$status" -eq 0 ]; then echo "fuzz self-test: FAILED (the planted crash was not reported)"; exit 1; fi
reproducer=$(echo "$out" | grep -Eo 'reproducer: [^,]+' | sed 's/reproducer: //' | head -1)
if [ -z "$reproducer" ] || [ ! -f "$reproducer" ]; then
  echo "fuzz self-test: FAILED (no reproducer named)"; exit 1
fi
echo "fuzz self-test: the planted crash failed the run and left $reproducer"
