#!/bin/sh
# -DBUILD_TESTING=OFF configures, builds and installs the program with Qt
# alone: GoogleTest and Google Benchmark are made unfindable.
. "$(dirname "$0")/../../testing/preamble.sh"
cmake=$1
source=$2
work=$stage
"$cmake" -S "$source" -B "$work/build" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
"$cmake" --build "$work/build" -j 2 --target kalmora >/dev/null
DESTDIR="$work/root" "$cmake" --install "$work/build" --prefix /usr >/dev/null
[ -x "$work/root/usr/bin/kalmora" ] || fail "not installed"
echo PASS
