#!/bin/sh
# The status text under the fonts that desktops hand Qt, where users saw it
# cut: GNOME's through the GTK platform theme (Adwaita-dark, Cantarell 11
# and 14) and a qt6ct configuration (Noto Sans 13), on a virtual X display.
#   desktop_fonts_test.sh START_PROBE DATA
. "$(dirname "$0")/../../testing/preamble.sh"
probe=$1
data=$2
mkdir -p "$stage/work" "$stage/.config/gtk-3.0"
cp "$data/svatky.ini" "$data/poznamky.ini" "$stage/work/"
cd "$stage/work"

# Runs the probe under a theme; its line about the status bar must name the
# font the desktop gave and a status text shown whole.
check() {
  theme=$1 font=$2
  # GTK, below the platform theme, keeps allocations of GLib's until the
  # process ends; in a sanitizer build they are not the probe's to answer for.
  leaks=""
  [ "$theme" = gtk3 ] && leaks=":detect_leaks=0"
  env HOME="$stage" XDG_CONFIG_HOME="$stage/.config" QT_QPA_PLATFORMTHEME="$theme" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}$leaks" \
    QT_QPA_PLATFORM=xcb timeout 30 xvfb-run -a "$probe" --status > "$stage/probe" 2>/dev/null ||
    fail "$theme, $font: the probe failed"
  line=$(grep '^font' "$stage/probe") || fail "$theme, $font: $(cat "$stage/probe")"
  gap=$(grep '^captions' "$stage/probe") || fail "$theme, $font: $(cat "$stage/probe")"
  echo "$theme: $line; $gap"
  case $line in "font $font pt, "*", status text whole") ;; *) fail "$theme, $font: $line" ;; esac
  # "Datum" and "Svátek" in the header stay a blank apart at least.
  set -- $gap
  [ "$2" -ge "$7" ] || fail "$theme, $font: the captions are $2 px apart, less than a blank"
  # Kalmora's own start-up, which loads the fonts while Qt starts, shows the
  # same font and the same captions as the window made alone.
  env HOME="$stage" XDG_CONFIG_HOME="$stage/.config" QT_QPA_PLATFORMTHEME="$theme" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}$leaks" QT_QPA_PLATFORM=xcb \
    timeout 30 xvfb-run -a "$probe" --status --through-start > "$stage/started" 2>/dev/null ||
    fail "$theme, $font: the probe through the start-up failed"
  grep -e '^font' -e '^captions' "$stage/probe" > "$stage/alone"
  grep -e '^font' -e '^captions' "$stage/started" | cmp -s - "$stage/alone" ||
    fail "$theme, $font: through the start-up $(tr '\n' ';' < "$stage/started")"
}

for points in 11 14; do
  printf '[Settings]\ngtk-theme-name=Adwaita-dark\ngtk-application-prefer-dark-theme=1\ngtk-font-name=Cantarell %s\n' \
    "$points" > "$stage/.config/gtk-3.0/settings.ini"
  check gtk3 "Cantarell $points"
done
"$testing/qt6ct-config" "$stage/.config" "Noto Sans" 13
check qt6ct "Noto Sans 13"
echo PASS
