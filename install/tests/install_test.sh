#!/bin/sh
# Installs under a prefix with a blank in its name and uses the installed
# launcher as users do: from the menu entry, through a symbolic link, without
# HOME, and with shipped name days that a later version corrects.
. "$(dirname "$0")/../../testing/preamble.sh"
build=$1
data=$2
version=$3
prefix="$stage/opt/kalmora apps"
full=""
on_exit '[ -z "$full" ] || umount "$full"'
on_exit 'pkill -f "^$prefix/bin/kalmora" 2>/dev/null'

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
for file in bin/kalmora bin/kalmora-launch libexec/kalmora/kalmora-window libexec/kalmora/kalmora-editor libexec/kalmora/kalmora-notify \
            share/kalmora/svatky.ini share/kalmora/poznamky.ini share/kalmora/svatky-shipped.sha256 \
            share/kalmora/kalmora-autostart.desktop share/applications/cz.kalmora.Kalmora.desktop \
            share/metainfo/cz.kalmora.Kalmora.metainfo.xml share/icons/hicolor/scalable/apps/kalmora.svg \
            share/man/man1/kalmora.1 share/man/cs/man1/kalmora.1 \
            share/man/man1/kalmora-launch.1 share/man/cs/man1/kalmora-launch.1; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x$size/apps/kalmora.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $icon: $(file "$icon")"
done
desktop-file-validate "$share/applications/cz.kalmora.Kalmora.desktop" || fail "menu entry"
desktop-file-validate "$share/kalmora/kalmora-autostart.desktop" || fail "autostart entry"
# A blank in the prefix: the program is quoted, as desktop entries want it.
grep -qxF "Exec=\"$prefix/bin/kalmora\" -start" "$share/kalmora/kalmora-autostart.desktop" ||
  fail "autostart Exec line: $(grep '^Exec' "$share/kalmora/kalmora-autostart.desktop")"
grep -qxF "Exec=\"$prefix/bin/kalmora\"" "$share/applications/cz.kalmora.Kalmora.desktop" ||
  fail "menu Exec line"
# Once the package is gone, a desktop skips both entries (the user's own
# autostart copy stays behind); docks tie the window to the menu entry.
for entry in "$share/kalmora/kalmora-autostart.desktop" "$share/applications/cz.kalmora.Kalmora.desktop"; do
  grep -qxF "TryExec=$prefix/bin/kalmora" "$entry" || fail "TryExec of $entry"
  grep -qxF "StartupWMClass=Kalmora" "$entry" || fail "StartupWMClass of $entry"
done
# kalmora-launch, the command's earlier name, is the command.
[ "$(readlink "$prefix/bin/kalmora-launch")" = kalmora ] || fail "kalmora-launch is no link to kalmora"

# A user's bare environment; sanitizer settings of a checked build pass on.
as_user() {
  home=$1
  shift
  env -i HOME="$home" PATH="$PATH" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}
# A working folder whose settings close the window 300 ms after it opens.
closing_folder() {
  mkdir -p "$1"
  "$testing/settings-file" "$1/setup.ini" watchDays=0 autoCloseMs=300
}

# The menu entry, started as the desktop starts it: the launcher makes the
# folder with the shipped files, keeps the settings placed there, and the
# window closes itself with -start from the autostart entry.
home="$stage/first"
folder="$home/.local/share/kalmora"
closing_folder "$folder"
cp "$folder/setup.ini" "$stage/placed.ini"
if command -v gio >/dev/null 2>&1; then
  # gio starts the program and returns; the display stays until it is gone.
  as_user "$home" timeout 60 xvfb-run -a sh -c '
    gio launch "$1" || exit 1
    sleep 0.5
    while pgrep -f "^$2/bin/kalmora" >/dev/null; do sleep 0.1; done' \
    sh "$share/kalmora/kalmora-autostart.desktop" "$prefix" || fail "gio launch of the autostart entry"
else
  as_user "$home" timeout 60 xvfb-run -a "$prefix/bin/kalmora" -start ||
    fail "kalmora -start did not close by itself"
fi
cmp -s "$folder/svatky.ini" "$data/svatky.ini" || fail "svatky.ini not copied"
cmp -s "$folder/poznamky.ini" "$data/poznamky.ini" || fail "poznamky.ini not copied"
cmp -s "$folder/setup.ini" "$stage/placed.ini" || fail "the user's setup.ini was changed"

# Through a symbolic link, as stow or a link in ~/bin make it, and by the
# command's earlier name.
mkdir -p "$stage/links"
ln -s "$prefix/bin/kalmora-launch" "$stage/links/kalmora-launch"
ln -s "$stage/links/kalmora-launch" "$stage/links/kl"
home="$stage/linked"
closing_folder "$home/.local/share/kalmora"
as_user "$home" timeout 60 xvfb-run -a "$stage/links/kl" -start || fail "started through a link"
cmp -s "$home/.local/share/kalmora/svatky.ini" "$data/svatky.ini" || fail "link: svatky.ini"

# --help and --version make nothing.
home="$stage/asking"
mkdir -p "$home"
as_user "$home" "$stage/links/kl" --help | grep -q "Použití: kalmora" || fail "--help"
[ "$(as_user "$home" "$stage/links/kl" --version)" = "kalmora $version" ] ||
  fail "--version"
[ -z "$(ls -A "$home")" ] || fail "--help or --version made $(ls -A "$home")"

# Typed in a terminal, from anywhere: the user's own folder, made and filled
# at the first use, whatever the current folder holds; a folder of someone
# else's three files is neither read nor written.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  typist=54324
  home="$stage/typed"
  mkdir -p "$home" "$stage/three"
  chown $typist "$home"
  cp "$data/svatky.ini" "$stage/three/"
  printf '0\n0\nZ cizí složky\n-1\n' > "$stage/three/poznamky.ini"
  "$testing/settings-file" "$stage/three/setup.ini"
  listing=$(ls -l --time-style=+%s.%N "$stage/three")
  as_typist() { env -i HOME="$home" PATH="$PATH" setpriv --reuid $typist --regid $typist --clear-groups "$@"; }
  for place in "$home" /tmp "$stage/three"; do
    status=0
    (cd "$place" && as_typist "$prefix/bin/kalmora" --today) >"$stage/out" 2>"$stage/err" || status=$?
    [ "$status" -eq 0 ] || fail "kalmora --today in $place: status $status: $(cat "$stage/err")"
    [ ! -s "$stage/err" ] || fail "kalmora --today in $place said: $(cat "$stage/err")"
    [ "$(wc -l < "$stage/out")" -eq 1 ] || fail "kalmora --today in $place: $(cat "$stage/out")"
    echo "kalmora --today typed in $place: $(cat "$stage/out")"
  done
  folder="$home/.local/share/kalmora"
  [ "$(stat -c %a "$folder")" = 700 ] || fail "the typed folder has mode $(stat -c %a "$folder")"
  cmp -s "$folder/svatky.ini" "$data/svatky.ini" && cmp -s "$folder/poznamky.ini" "$data/poznamky.ini" ||
    fail "the typed folder was not filled: $(ls -A "$folder")"
  [ "$(ls -A "$folder" | tr '\n' ' ')" = "lide poznamky.ini svatky.ini " ] || fail "typed: $(ls -A "$folder")"
  [ "$(stat -c %a "$folder/lide")" = 700 ] || fail "lide/ has mode $(stat -c %a "$folder/lide")"
  [ "$(ls -A "$home")" = .local ] || fail "kalmora wrote into the home folder: $(ls -A "$home")"
  [ "$(ls -l --time-style=+%s.%N "$stage/three")" = "$listing" ] || fail "the three files' folder changed"
  # Without a display the window says so in one line; nothing is written.
  status=0
  (cd "$home" && as_typist "$prefix/bin/kalmora") >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l < "$stage/err")" -eq 1 ] && grep -q "grafickou plochu" "$stage/err" ||
    fail "kalmora without a display: status $status: $(cat "$stage/err")"
  echo "kalmora typed in $home without a display: $(cat "$stage/err")"
  [ "$(ls -A "$home")" = .local ] || fail "kalmora without a display wrote $(ls -A "$home")"
  [ "$(ls -A "$folder" | tr '\n' ' ')" = "lide poznamky.ini svatky.ini " ] || fail "no display: $(ls -A "$folder")"
else
  echo "SKIP: typing kalmora as another user needs root"
fi

# Without HOME: the home folder from the user database, or a clear error.
env -i PATH="$PATH" XDG_CONFIG_HOME="$stage/config" "$prefix/bin/kalmora" \
  --enable-autostart >/dev/null || fail "no HOME: autostart"
[ -f "$stage/config/autostart/kalmora.desktop" ] || fail "no HOME: autostart entry"
env -i PATH="$PATH" XDG_CONFIG_HOME="$stage/config" "$prefix/bin/kalmora" \
  --disable-autostart >/dev/null
[ ! -e "$stage/config/autostart/kalmora.desktop" ] || fail "autostart not disabled"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$stage"
  status=0
  message=$(env -i PATH="$PATH" setpriv --reuid 54321 --regid 54321 --clear-groups \
    "$prefix/bin/kalmora" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "no HOME and no user: status $status"
  case $message in *"proměnná HOME není nastavená"*) ;; *) fail "no HOME and no user: $message" ;; esac
else
  echo "SKIP: the user without a home folder needs root"
fi

# Every name-day file a version ships is in the list, the current one too.
grep -q "^$(sha256sum < "$data/svatky.ini" | cut -d' ' -f1) " "$data/svatky-shipped.sha256" ||
  fail "the shipped svatky.ini is missing from svatky-shipped.sha256"

# Name days: a copy that an earlier version shipped follows the shipped one;
# an edited copy, one that was never shipped, and the notes and settings stay.
printf 'old name days\n' > "$stage/old.ini"
sha256sum < "$stage/old.ini" | awk '{ print $1 "  0.0.9" }' >> "$share/kalmora/svatky-shipped.sha256"
for case in shipped-earlier edited unknown current; do
  home="$stage/names-$case"
  folder="$home/.local/share/kalmora"
  closing_folder "$folder"
  case $case in
    shipped-earlier) cp "$stage/old.ini" "$folder/svatky.ini" ;;
    edited) { cat "$data/svatky.ini"; echo "moje"; } > "$folder/svatky.ini" ;;
    unknown) printf 'never shipped\n' > "$folder/svatky.ini" ;;
    current) cp "$data/svatky.ini" "$folder/svatky.ini" ;;
  esac
  printf -- '-1\nmoje poznámky\n' > "$folder/poznamky.ini"
  cp "$folder/svatky.ini" "$stage/before.ini"
  cp "$folder/setup.ini" "$stage/setup-before.ini"
  as_user "$home" timeout 60 xvfb-run -a "$prefix/bin/kalmora" -start ||
    fail "$case: did not close by itself"
  if [ "$case" = shipped-earlier ]; then
    cmp -s "$folder/svatky.ini" "$data/svatky.ini" || fail "$case: not refreshed"
  else
    cmp -s "$folder/svatky.ini" "$stage/before.ini" || fail "$case: the user's copy changed"
  fi
  [ "$(cat "$folder/poznamky.ini")" = "$(printf -- '-1\nmoje poznámky')" ] || fail "$case: notes changed"
  cmp -s "$folder/setup.ini" "$stage/setup-before.ini" || fail "$case: settings changed"
  [ "$(ls -A "$folder" | wc -l)" -eq 4 ] || fail "$case: left $(ls -A "$folder")"  # and lide/
done
# The working folder holds the user's notes: it is made theirs alone, and a
# folder that exists keeps its mode.
home="$stage/modes"
as_user "$home" "$prefix/bin/kalmora" --today >/dev/null || fail "--today through the launcher"
[ "$(stat -c %a "$home/.local/share/kalmora")" = 700 ] ||
  fail "a new working folder has mode $(stat -c %a "$home/.local/share/kalmora")"
home="$stage/kept-mode"
mkdir -p "$home/.local/share"
mkdir -m 750 "$home/.local/share/kalmora"
as_user "$home" "$prefix/bin/kalmora" --today >/dev/null || fail "--today in a folder of mode 750"
[ "$(stat -c %a "$home/.local/share/kalmora")" = 750 ] || fail "the folder's own mode changed"
# --add through the launcher lands in the user's own notes file.
as_user "$home" "$prefix/bin/kalmora" --add 24.12. "Dárky" || fail "--add through the launcher"
grep -qx "Dárky" "$home/.local/share/kalmora/poznamky.ini" ||
  fail "--add through the launcher did not reach the notes"
as_user "$home" "$prefix/bin/kalmora" --today >/dev/null || fail "--today after --add"

# A link stays, even one that leads nowhere now (the notes on a stick that is
# not plugged in): the launcher says so and Kalmora tells which file is
# missing. A relative XDG folder counts for nothing.
home="$stage/dangling"
folder="$home/.local/share/kalmora"
mkdir -p "$folder" "$stage/elsewhere"
ln -s /media/kalmora-stick/poznamky.ini "$folder/poznamky.ini"
status=0
(cd "$stage/elsewhere" &&
 env -i HOME="$home" PATH="$PATH" XDG_DATA_HOME=relative XDG_CONFIG_HOME=relative \
   "$prefix/bin/kalmora" --today >/dev/null 2>"$stage/err") || status=$?
[ "$status" -eq 1 ] || fail "a dangling link: status $status: $(cat "$stage/err")"
grep -qx "kalmora: $folder/poznamky.ini je odkaz, který nikam nevede; zůstává, jak je" \
  "$stage/err" || fail "a dangling link: $(cat "$stage/err")"
grep -q "^Soubor: $folder/poznamky.ini$" "$stage/err" || fail "a dangling link: $(cat "$stage/err")"
[ "$(readlink "$folder/poznamky.ini")" = /media/kalmora-stick/poznamky.ini ] ||
  fail "the dangling link was replaced"
[ -z "$(ls -A "$stage/elsewhere")" ] || fail "a relative XDG folder made $(ls -A "$stage/elsewhere")"
env -i HOME="$home" PATH="$PATH" XDG_CONFIG_HOME=relative "$prefix/bin/kalmora" \
  --enable-autostart >/dev/null || fail "autostart with a relative XDG_CONFIG_HOME"
[ -f "$home/.config/autostart/kalmora.desktop" ] || fail "a relative XDG_CONFIG_HOME was used"

# Links planted under every name an earlier launcher would have written
# through (svatky.ini.<pid>.new for the pids that come next) are never
# written through; the refresh still puts the shipped file in place.
home="$stage/planted"
folder="$home/.local/share/kalmora"
mkdir -p "$folder"
cp "$stage/old.ini" "$folder/svatky.ini"
printf -- '-1\n' > "$folder/poznamky.ini"
printf 'theirs\n' > "$stage/target"
next=$(cat /proc/sys/kernel/ns_last_pid 2>/dev/null || echo 1000)
for pid in $(seq "$next" $((next + 300))); do ln -s "$stage/target" "$folder/svatky.ini.$pid.new"; done
as_user "$home" "$prefix/bin/kalmora" --today >/dev/null || fail "planted links: --today"
[ "$(cat "$stage/target")" = theirs ] || fail "the refresh wrote through a planted link"
[ -f "$folder/svatky.ini" ] && [ ! -L "$folder/svatky.ini" ] && cmp -s "$folder/svatky.ini" "$data/svatky.ini" ||
  fail "planted links: svatky.ini not refreshed"
[ "$(ls -A "$folder" | grep -vc '^svatky\.ini\.[0-9]*\.new$')" -eq 3 ] || fail "planted links: left $(ls -A "$folder" | grep -v '\.new$')"

# A refresh that cannot write, in a read-only or a full folder, keeps the
# old file, leaves nothing behind and starts Kalmora all the same.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  for case in read-only full; do
    home="$stage/refresh-$case"
    folder="$home/.local/share/kalmora"
    mkdir -p "$folder"
    if [ "$case" = full ]; then
      mount -t tmpfs -o size=16k kalmora-full "$folder" || fail "cannot mount a small tmpfs"
      full="$folder"
    fi
    cp "$stage/old.ini" "$folder/svatky.ini"
    printf -- '-1\n' > "$folder/poznamky.ini"
    [ "$case" = full ] && { dd if=/dev/zero of="$folder/filler" bs=1k 2>/dev/null || true; }
    chown -R 54321:54321 "$home"
    [ "$case" = read-only ] && chmod 555 "$folder"
    listing=$(ls -A "$folder")
    status=0
    names=$(env -i HOME="$home" PATH="$PATH" setpriv --reuid 54321 --regid 54321 --clear-groups \
      "$prefix/bin/kalmora" --today 2>"$stage/err") || status=$?
    [ "$status" -eq 0 ] || fail "$case folder: the launcher ended with $status: $(cat "$stage/err")"
    grep -q "jmeniny se nepodařilo uložit" "$stage/err" || fail "$case folder: no word of the failed refresh"
    cmp -s "$folder/svatky.ini" "$stage/old.ini" || fail "$case folder: svatky.ini changed"
    # The empty lide/ where it could be made.
    [ "$(ls -A "$folder" | grep -vx lide)" = "$listing" ] || fail "$case folder: left $(ls -A "$folder")"
    [ "$case" = full ] && { umount "$folder"; full=""; }
  done
else
  echo "SKIP: the read-only and full folders need root"
fi
echo PASS
