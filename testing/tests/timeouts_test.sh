#!/bin/sh
# Every test that CTest knows in the build has a TIMEOUT of its own, so that
# one that hangs fails by its name within a bound chosen for it.
#   timeouts_test.sh CTEST BUILD
set -eu
ctest=$1
build=$2
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
timeout 50 "$ctest" --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
lacking = [test["name"] for test in tests
           if not any(p["name"] == "TIMEOUT" for p in test.get("properties", []))]
for name in lacking:
    print("FAIL: no TIMEOUT:", name)
sys.exit(1 if lacking or not tests else 0)'
