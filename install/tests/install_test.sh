#!/bin/sh
# Installs into a temporary DESTDIR and uses the installed launcher as a new
# user would: in a fresh home it makes the working folder with the shipped
# files, and the program closes itself when started with -start.
set -eu
build=$1
data=$2
stage=$(mktemp -d)
trap 'pkill -f "^$prefix/bin/kalmora" 2>/dev/null || true; rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$stage/root" cmake --install "$build" --prefix /opt/kalmora >/dev/null
prefix="$stage/root/opt/kalmora"
for file in bin/kalmora bin/kalmora-launch share/kalmora/svatky.ini share/kalmora/poznamky.ini \
            share/applications/kalmora.desktop share/kalmora/kalmora-autostart.desktop \
            share/icons/hicolor/scalable/apps/kalmora.svg share/icons/hicolor/48x48/apps/kalmora.png \
            share/man/man1/kalmora.1 share/man/cs/man1/kalmora.1; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$prefix/share/applications/kalmora.desktop" || fail "menu entry"
desktop-file-validate "$prefix/share/kalmora/kalmora-autostart.desktop" || fail "autostart entry"
grep -q '^Exec=/opt/kalmora/bin/kalmora-launch -start$' \
  "$prefix/share/kalmora/kalmora-autostart.desktop" || fail "autostart Exec line"

# A user's bare environment; sanitizer settings of a checked build pass on.
as_user() {
  home=$1
  shift
  env -i HOME="$home" PATH="$PATH" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}

# A settings file placed in the new folder beforehand: a short delay, no
# watched rows. The launcher adds the shipped files and keeps it.
home="$stage/first"
folder="$home/.local/share/kalmora"
mkdir -p "$folder"
printf 'a\n367\nb\n213\nc\n2\nd\n0\ne\n300\nf\n300\ng\n1.1.2000\n' > "$folder/setup.ini"
cp "$folder/setup.ini" "$stage/placed.ini"
as_user "$home" timeout 60 xvfb-run -a "$prefix/bin/kalmora-launch" -start ||
  fail "kalmora-launch -start did not close by itself"
cmp -s "$folder/svatky.ini" "$data/svatky.ini" || fail "svatky.ini not copied"
cmp -s "$folder/poznamky.ini" "$data/poznamky.ini" || fail "poznamky.ini not copied"
cmp -s "$folder/setup.ini" "$stage/placed.ini" || fail "the user's setup.ini was changed"

# A home with nothing in it: the folder and setup.ini are made.
home="$stage/second"
folder="$home/.local/share/kalmora"
as_user "$home" xvfb-run -a "$prefix/bin/kalmora-launch" &
runner=$!
waited=0
until [ -s "$folder/setup.ini" ] || [ $waited -ge 200 ]; do sleep 0.1; waited=$((waited + 1)); done
pkill -f "^$prefix/bin/kalmora\$" || true
wait "$runner" || true
[ "$(wc -l < "$folder/setup.ini")" -eq 14 ] || fail "setup.ini not created with 14 lines"
cmp -s "$folder/svatky.ini" "$data/svatky.ini" || fail "svatky.ini not copied"
cmp -s "$folder/poznamky.ini" "$data/poznamky.ini" || fail "poznamky.ini not copied"

# Autostart on and off.
as_user "$home" "$prefix/bin/kalmora-launch" --enable-autostart >/dev/null
cmp -s "$home/.config/autostart/kalmora.desktop" \
  "$prefix/share/kalmora/kalmora-autostart.desktop" || fail "autostart not enabled"
as_user "$home" "$prefix/bin/kalmora-launch" --disable-autostart >/dev/null
[ ! -e "$home/.config/autostart/kalmora.desktop" ] || fail "autostart not disabled"
echo PASS
