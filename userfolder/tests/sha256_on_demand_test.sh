#!/bin/sh
# The command carries none of Nettle's code, whose start-up probe would run
# at every start; it loads the library at the first hash. Where the library
# cannot be loaded (hidden in a mount namespace of the test's own), what
# needs no hash works and what needs one says why in Czech.
#   sha256_on_demand_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2

symbols=$(nm "$kalmora" 2>/dev/null || true)
[ -n "$symbols" ] || skip "the command has no symbol table (stripped)"
if printf '%s\n' "$symbols" | grep -E ' _?nettle_'; then fail "Nettle is linked into the command"; fi

[ "$(id -u)" -eq 0 ] || skip "hiding the library needs root (a mount namespace)"
library=$(ldconfig -p | awk '$1 == "libnettle.so.8" {print $NF; exit}')
[ -n "$library" ] || skip "libnettle.so.8 is not installed"
unshare -m true 2>/dev/null || skip "no mount namespace can be made here"

export HOME="$stage" XDG_CONFIG_HOME="$stage/config" XDG_DATA_HOME="$stage/data"
export XDG_STATE_HOME="$stage/state" XDG_RUNTIME_DIR="$stage/run"
folder=$stage/work
ship_files "$folder"
printf '0\n0\nKaždý den\n-1\n' > "$folder/poznamky.ini"
: > "$stage/empty"
# Runs the command with the library's file empty: only it is hidden, for a
# build that is not static loads its other libraries from the same folder.
without_nettle() {
  timeout 60 unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
    "$stage/empty" "$(readlink -f "$library")" "$kalmora" --folder "$folder" "$@"
}

without_nettle --today > "$stage/out" 2> "$stage/err" || fail "--today failed: $(cat "$stage/err")"
[ "$(sed -n 2p "$stage/out")" = "Každý den" ] || fail "--today printed: $(cat "$stage/out")"

status=0
without_nettle --notify > /dev/null 2> "$stage/err" || status=$?
[ "$status" -eq 1 ] || fail "--notify without the library ended with $status"
grep -q "^kalmora: oznámení: SHA-256 nelze spočítat: knihovnu libnettle.so.8 nelze načíst (" \
  "$stage/err" || fail "--notify without the library said: $(cat "$stage/err")"
echo "PASS"
