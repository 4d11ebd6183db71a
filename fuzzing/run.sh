#!/bin/sh
# Builds the fuzz targets with clang and runs each of them for SECONDS
# (default 60), all at once, starting from the seed files in
# fuzzing/corpus/. New inputs go to build-fuzz/corpus/; a crash or a broken
# check leaves its input in build-fuzz/crashes/ and makes this script fail,
# with the end of the target's log and the input's name.
#   fuzzing/run.sh [SECONDS]     (./test --fuzz [SECONDS])
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
setup/install-deps clang libclang-rt-14-dev cmake make
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALMORA_FUZZ=ON -DKALMORA_WINDOW=OFF -DKALMORA_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null

# The targets as fuzzing/CMakeLists.txt names them, without "fuzz_".
targets=$(sed 's/^fuzz_//' build-fuzz/fuzzing/targets.txt)
mkdir -p build-fuzz/crashes
for target in $targets; do
  mkdir -p "build-fuzz/corpus/$target"
  rm -f "build-fuzz/fuzz-$target.status" "build-fuzz/fuzz-$target.log" \
        build-fuzz/crashes/"$target"-*
  (cd build-fuzz
   status=0
   UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "fuzzing/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=262144 \
     -print_final_stats=1 \
     -artifact_prefix="crashes/$target-" "corpus/$target" "../fuzzing/corpus/$target" \
     > "fuzz-$target.log" 2>&1 || status=$?
   echo "$status" > "fuzz-$target.status") &
done
wait

failed=0
for target in $targets; do
  status=$(cat "build-fuzz/fuzz-$target.status" 2>/dev/null || echo "none")
  runs=$(awk '/^stat::number_of_executed_units/ {print $2}' "build-fuzz/fuzz-$target.log")
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "build-fuzz/fuzz-$target.log" | tail -n 1 || true)
  echo "fuzz_$target: exit $status, ${runs:-?} executions, $coverage"
  crashes=$(ls build-fuzz/crashes/"$target"-* 2>/dev/null || true)
  if [ "$status" != 0 ] || [ -n "$crashes" ]; then
    failed=1
    tail -n 40 "build-fuzz/fuzz-$target.log"
    for crash in $crashes; do echo "fuzz_$target: input that failed: $crash"; done
  fi
done
exit $failed
