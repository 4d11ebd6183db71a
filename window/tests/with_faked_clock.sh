#!/bin/sh
# Runs a command with libfaketime's clock, which the command sets through
# the file that FAKETIME_TIMESTAMP_FILE names (an offset in seconds from the
# machine's clock, "+0" at first); in Prague's time zone and a private home.
#   with_faked_clock.sh LIBFAKETIME COMMAND [ARGUMENT...]
set -eu
library=$1
shift
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -m 700 "$stage/runtime"
echo +0 > "$stage/clock"
# Qt measures its timers on the monotonic clock, which stays the machine's.
env HOME="$stage" XDG_CONFIG_HOME="$stage/.config" XDG_CACHE_HOME="$stage/.cache" \
  XDG_DATA_HOME="$stage/.local/share" XDG_RUNTIME_DIR="$stage/runtime" TZ=Europe/Prague \
  LD_PRELOAD="$library" FAKETIME_TIMESTAMP_FILE="$stage/clock" FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 timeout 120 "$@"
