#!/bin/sh
# Runs a command with libfaketime's clock, which the command sets through
# the file that FAKETIME_TIMESTAMP_FILE names (an offset in seconds from the
# machine's clock, "+0" at first); in Prague's time zone and a private home.
#   with_faked_clock.sh [--own-etc] LIBFAKETIME COMMAND [ARGUMENT...]
# With --own-etc, the command has a copy of /etc of its own (a mount
# namespace, which needs root; skipped without), where it may change the
# system's time zone, and no TZ. KALMORA_OWN_ETC tells it so.
set -eu
own_etc=""
if [ "$1" = --own-etc ]; then
  own_etc=1
  shift
fi
library=$1
shift
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -m 700 "$stage/runtime"
echo +0 > "$stage/clock"
# Qt measures its timers on the monotonic clock, which stays the machine's.
# In a sanitizer build the preloaded clock comes before AddressSanitizer's
# run-time, which it then need not be told.
set -- env ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" HOME="$stage" XDG_CONFIG_HOME="$stage/.config" XDG_CACHE_HOME="$stage/.cache" \
  XDG_DATA_HOME="$stage/.local/share" XDG_RUNTIME_DIR="$stage/runtime" \
  LD_PRELOAD="$library" FAKETIME_TIMESTAMP_FILE="$stage/clock" FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 timeout 120 "$@"
if [ -z "$own_etc" ]; then
  TZ=Europe/Prague "$@"
  exit
fi
[ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null || {
  echo "SKIP: a copy of /etc of its own needs root and mount namespaces"
  exit 77
}
cp -a /etc "$stage/etc"
status=0
unshare --mount --propagation private sh -c 'mount --bind "$0/etc" /etc && exec "$@"' \
  "$stage" env -u TZ KALMORA_OWN_ETC=1 "$@" || status=$?
exit "$status"
