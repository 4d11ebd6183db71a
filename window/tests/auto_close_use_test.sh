#!/bin/sh
# The -start window with nothing coming up and an auto-close delay of 2 s,
# on an X display with a window manager: untouched, it closes itself; used
# a second after it shows (a key, a click, a scroll, the menu, a note being
# typed into the dialog), it is still open at 5 s (the note's dialog at 8 s),
# the note typed slowly is saved, and Ctrl+Q closes it.
#   with_window_manager.sh auto_close_use_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
. "$(dirname "$0")/window_keys.sh"
folder="$stage/work"
ship_files "$folder"
"$testing/settings-file" "$folder/setup.ini" autoCloseMs=2000
cd "$folder"

start_window --folder . -start
shown=$(milliseconds)
gone_within 10 || fail "untouched, the -start window did not close itself within 10 s"
closed=$(( $(milliseconds) - shown ))
[ "$closed" -ge 1500 ] || fail "untouched, the window closed after $closed ms, before its delay"
echo "untouched: closed $closed ms after it showed"

# Each use: what xdotool does a second after the window shows, when (in ms
# after it showed) the window must still be open, and what xdotool does
# then, before Ctrl+Q.
uses="key:Down:5000:
click:1:5000:
scroll:5:5000:
menu:Menu:5000:Escape
dialog:Insert:8000:"
echo "$uses" | while IFS=: read -r use action until after; do
  context=$use
  start_window --folder . -start
  shown=$(milliseconds)
  window=$(wmctrl -lp | awk -v pid="$pid" '$3 == pid { print $1 }')
  sleep 1
  case $use in
    click | scroll) xdotool mousemove --window "$window" 150 80 click "$action" ;;
    *) xdotool key "$action" ;;
  esac
  if [ "$use" = dialog ]; then
    # Typed only once the dialog has the keyboard: a key before it would go
    # to the list, as it would for a person who typed before looking.
    for wait in $(seq 100); do
      [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "Nová poznámka" ] && break
      sleep 0.1
    done
    xdotool type --delay 200 'Pomalu psana poznamka'
  fi
  while [ $(( $(milliseconds) - shown )) -lt "$until" ]; do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null || fail "the used window closed before $until ms"
  if [ "$use" = dialog ]; then
    xdotool key Return
    expected=$(printf '%s\n%s\nPomalu psana poznamka\n-1' "$(date +%-m)" "$(date +%-d)")
    for wait in $(seq 50); do
      [ "$(cat poznamky.ini)" = "$expected" ] && break
      sleep 0.1
    done
    [ "$(cat poznamky.ini)" = "$expected" ] || fail "the note typed saved $(cat poznamky.ini)"
    printf -- '-1\n' > poznamky.ini
  fi
  [ -z "$after" ] || xdotool key "$after"
  open=$(( $(milliseconds) - shown ))
  xdotool key ctrl+q
  gone_within 5 || fail "Ctrl+Q did not close the window"
  echo "$use: still open after $open ms, closed by Ctrl+Q"
done
echo PASS
