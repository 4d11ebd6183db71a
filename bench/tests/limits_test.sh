#!/bin/sh
# One quick round of bench/limits.sh on this build: every row of its table
# is measured and marked against its goal. A row that prints "–" says that
# one of its jobs no longer runs. The figures themselves are not judged: a
# quick round on a busy machine says nothing of them.
#   sh bench/tests/limits_test.sh BUILD
. "$(dirname "$0")/../../testing/preamble.sh"
build=$1
for tool in hyperfine remind xvfb-run; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
timeout 240 sh "$(dirname "$0")/../limits.sh" --quick "$build" >"$stage/table" 2>&1 ||
  { cat "$stage/table"; fail "bench/limits.sh --quick failed"; }
cat "$stage/table"
grep -q '^| figure |' "$stage/table" || fail "no table"
unmeasured=$(grep '^| ' "$stage/table" | tail -n +3 | grep -v '| [✓✗] |$' || true)
[ -z "$unmeasured" ] || fail "rows not measured: $unmeasured"
