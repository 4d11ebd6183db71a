#!/bin/sh
# The window as docks and task switchers see it: under X11 its class is the
# menu entry's StartupWMClass and it carries an icon; under Wayland its
# app_id is the menu entry's name.
#   identity_test.sh KALMORA DATA
# The Wayland half runs a headless sway as another user (sway refuses root);
# without sway, or without root to be that user, it says so and is left out.
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
on_exit 'pkill -u 54322 2>/dev/null'
mkdir "$stage/work"
cp "$data/svatky.ini" "$data/poznamky.ini" "$stage/work/"
cd "$stage/work"

# X11: WM_CLASS and _NET_WM_ICON of the window that has a class, once the
# icon theme's icon has had its moment: title bars' and switchers' sizes,
# each once, with the shipped icon and with an icon theme's.
x11_identity() {
  timeout 30 xvfb-run -a sh -c '
    "$1" --folder . & program=$!
    for i in $(seq 50); do
      window=$(xwininfo -root -tree | grep "(\"[^\"]*\" \"Kalmora\")" | head -1 | awk "{ print \$1 }")
      [ -n "$window" ] && break
      sleep 0.1
    done
    sleep 1
    xprop -id "$window" WM_CLASS > "$2/x11"
    xprop -id "$window" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " " > "$2/icons"
    kill "$program"' sh "$kalmora" "$stage" 2>/dev/null || true
  grep -q '^WM_CLASS(STRING) = "kalmora", "Kalmora"$' "$stage/x11" || fail "X11: $(cat "$stage/x11")"
  [ "$(cat "$stage/icons")" = "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " ] ||
    fail "X11 $1: _NET_WM_ICON holds $(cat "$stage/icons")"
  echo "X11 $1: $(cat "$stage/x11"); _NET_WM_ICON $(cat "$stage/icons")"
}
x11_identity "shipped icon"
theme="$stage/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$theme/${size}x$size/apps"
  cp "$(dirname "$0")/../../desktop/icons/$size/kalmora.png" "$theme/${size}x$size/apps/"
done
if [ -f /usr/share/icons/hicolor/index.theme ]; then
  cp /usr/share/icons/hicolor/index.theme "$theme/"
  XDG_DATA_DIRS="$stage/share" x11_identity "icon theme"
fi

if ! command -v sway >/dev/null || [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIP: Wayland needs sway and root to run it as another user"
  echo PASS
  exit 0
fi
# The programs where the other user may run them: a build folder can lie
# where only its owner may enter.
mkdir -m 755 "$stage/bin"
cp "$kalmora" "$(dirname "$kalmora")/kalmora-window" "$stage/bin/"
runtime="$stage/runtime"
mkdir -m 700 "$runtime"
chown -R 54322:54322 "$runtime" "$stage/work"
# Runs VARIABLE=value... COMMAND... as the other user, in a bare environment.
as_other() {
  env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    setpriv --reuid 54322 --regid 54322 --clear-groups env "$@"
}
as_other WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  timeout 30 sway -c /dev/null >"$stage/sway.log" 2>&1 &
# Ready once it listens for clients and for swaymsg.
ready() { [ -S "$runtime/wayland-1" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1; }
for i in $(seq 100); do ready && break; sleep 0.1; done
ready || fail "sway did not start: $(tail -3 "$stage/sway.log")"
socket=$(ls "$runtime"/sway-ipc.*.sock)
as_other WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland timeout 20 "$stage/bin/kalmora" --folder "$stage/work" \
  >"$stage/kalmora.log" 2>&1 &
app_id=""
for i in $(seq 100); do
  app_id=$(SWAYSOCK="$socket" swaymsg -t get_tree |
    sed -n 's/.*"app_id": "\(.*\)".*/\1/p' | head -1)
  [ -n "$app_id" ] && break
  sleep 0.1
done
[ "$app_id" = cz.kalmora.Kalmora ] || fail "Wayland: app_id '$app_id': $(cat "$stage/kalmora.log")"
echo "Wayland: app_id $app_id"
echo PASS
