#!/bin/sh
# --help and --version answer without a window: no display is given, so a
# program that tried to open one would fail.
set -eu
kalmora=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" --help) ||
  fail "--help did not exit with 0"
for text in "Použití: kalmora [-start]" "-start" "setup.ini" "svatky.ini" "poznamky.ini" \
            "~/.local/share/kalmora"; do
  case $help in *"$text"*) ;; *) fail "--help does not mention $text" ;; esac
done

shown=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" --version) ||
  fail "--version did not exit with 0"
[ "$shown" = "kalmora $version" ] || fail "--version printed '$shown'"
echo PASS
