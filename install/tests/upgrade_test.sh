#!/bin/sh
# An upgrade as users get it: the previous release (the newest in the file
# releases older than debian/changelog's version, built from the commit
# recorded there) and this tree, each in a signed
# apt repository served over http on 127.0.0.1; the old one installed with
# apt and used as users use it, the source switched, apt upgrade, and then:
# every user file byte for byte, unmodified name days following the new
# release and edited ones kept, the autostart entry still starting Kalmora,
# and apt purge leaving nothing behind.
#   install/tests/upgrade_test.sh NEW_REPOSITORY
# NEW_REPOSITORY was made by ./package --repository; GNUPGHOME and
# KALMORA_SIGNING_KEY name the key that signed it, which signs the old one.
. "$(dirname "$0")/../../testing/preamble.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
new_repository=$(cd "$1" && pwd)

current=$(cd "$root" && dpkg-parsechangelog -S Version)
# The newest release older than the tree's version, from the file releases.
previous=$(awk '$1 !~ /^#/ { print $1 }' "$root/releases" | while read -r version; do
  if dpkg --compare-versions "$version" lt "$current"; then
    echo "$version"
    break
  fi
done)
[ -n "$previous" ] || fail "the file releases records no release before $current"
echo "upgrade from $previous ($(awk -v v="$previous" '$1 == v { print $2 }' "$root/releases")) to $current"

# The previous release, built as it was released.
built=$("$root/package" --release "$previous") || fail "./package --release $previous"
old_deb=$root/$(echo "$built" | tail -n 1)
served=$stage/served
mkdir "$served"
"$root/tools/apt-repository" "$served/old" "$old_deb" >/dev/null
cp -a "$new_repository" "$served/new"

# The repositories' own checks: signed by the key they carry, no secret in
# them or in the package.
for repository in "$served/old" "$served/new"; do
  gpgv --keyring "$repository/kalmora.gpg" "$repository/dists/stable/InRelease" 2>/dev/null ||
    fail "$repository: InRelease is not signed by kalmora.gpg"
  gpgv --keyring "$repository/kalmora.gpg" "$repository/dists/stable/Release.gpg" \
    "$repository/dists/stable/Release" 2>/dev/null || fail "$repository: Release.gpg"
  if grep -rlq "PRIVATE KEY" "$repository" ||
    gpg --list-packets "$repository/kalmora.gpg" 2>/dev/null | grep -q "secret"; then
    fail "$repository holds a secret key"
  fi
done
for deb in "$served"/*/pool/main/k/kalmora/*.deb; do
  ! dpkg-deb --fsys-tarfile "$deb" | tar -xO 2>/dev/null | grep -aq "PRIVATE KEY" ||
    fail "$deb holds a secret key"
done

python3 -u -m http.server --bind 127.0.0.1 --directory "$served" 0 >"$stage/http.log" 2>&1 &
server=$!
on_exit "kill $server"
for wait in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\).*/\1/p' "$stage/http.log")
  [ -z "$port" ] || break
  sleep 0.1
done
[ -n "$port" ] || fail "the http server did not start: $(cat "$stage/http.log")"

# The user's two files, as the README tells them to write them.
keyring=/etc/apt/keyrings/kalmora.gpg
sources=/etc/apt/sources.list.d/kalmora.sources
[ ! -e "$keyring" ] && [ ! -e "$sources" ] || fail "$keyring or $sources exists already"
on_exit "$sudo rm -f $keyring $sources"
$sudo install -D -m 644 "$served/old/kalmora.gpg" "$keyring"
use_repository() {
  printf 'Types: deb\nURIs: http://127.0.0.1:%s/%s/\nSuites: stable\nComponents: main\nSigned-By: %s\n' \
    "$port" "$1" "$keyring" | $sudo tee "$sources" >/dev/null
}
# apt reads this source alone, into package lists of the test's own, so that
# the machine's lists and packages are not touched; the install also knows
# the machine's lists, for the dependencies.
mkdir "$stage/parts"
ln -s "$sources" "$stage/parts/kalmora.sources"
apt_in() {
  lists=$1
  shift
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o Dir::State::Lists="$lists" \
    -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$stage/parts" \
    -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root "$@"
}
mkdir -p "$stage/lists-install/partial" "$stage/lists-upgrade/partial"
cp -a /var/lib/apt/lists/. "$stage/lists-install/" 2>/dev/null || true

note_packages
on_exit purge_packages

use_repository old
apt_in "$stage/lists-install" update 2>&1 | grep 127.0.0.1 || fail "apt-get update from the old repository"
apt_in "$stage/lists-install" install -y -qq kalmora >/dev/null ||
  fail "apt-get install kalmora from the old repository"
[ "$(dpkg-query -W -f='${Version}' kalmora)" = "$previous" ] || fail "not $previous installed"

# Two users. The first starts Kalmora from the menu, adds a note for every
# day in the notes file as in an editor, and turns autostart on; the second,
# another uid, edits a name day.
home1=$stage/home1
home2=$stage/home2
mkdir "$home1" "$home2"
chown 65534:65534 "$home2"
user1() { env -i HOME="$home1" PATH=/usr/bin:/bin "$@"; }
user2() {
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$home2" PATH=/usr/bin:/bin "$@"
}
command=$(sed -n 's/^Exec=//p' /usr/share/applications/cz.kalmora.Kalmora.desktop)
window_shows "$command" user1 || fail "$previous: the menu entry's window did not show"
folder1=$home1/.local/share/kalmora
python3 - "$folder1/poznamky.ini" <<'PYTHON'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\n")
end = next(i for i, line in enumerate(lines) if line.rstrip(b"\r") == b"-1")
lines[end:end] = [b"0", b"0", "Zalít kytky".encode()]
open(path, "wb").write(b"\n".join(lines))
PYTHON
user1 kalmora-launch --today | grep -q "Zalít kytky" || fail "$previous: the added note is not shown"
user1 kalmora-launch --enable-autostart >/dev/null
user2 kalmora-launch --today >/dev/null
folder2=$home2/.local/share/kalmora
user2 sed -i '1s/^/Silvestr Novák, /' "$folder2/svatky.ini"
cmp -s "$folder1/svatky.ini" /usr/share/kalmora/svatky.ini || fail "$previous: name days not copied"

digest() { sha256sum "$1" | cut -d ' ' -f 1; }
# Every file of both users, with its bytes or its link.
snapshot() {
  for home in "$home1" "$home2"; do
    find "$home/.local/share/kalmora" "$home/.config/autostart" \( -type f -o -type l \) 2>/dev/null
  done | sort | while read -r file; do
    if [ -L "$file" ]; then echo "$file -> $(readlink "$file")"; else echo "$file $(digest "$file")"; fi
  done
}
snapshot > "$stage/files-before"
old_shipped=$(digest /usr/share/kalmora/svatky.ini)

use_repository new
echo "$ apt-get update"
apt_in "$stage/lists-upgrade" update 2>&1 | grep 127.0.0.1 || fail "apt-get update from the new repository"
echo "$ apt-get upgrade"
apt_in "$stage/lists-upgrade" upgrade -y 2>&1 | grep -E "upgraded|kalmora" ||
  fail "apt-get upgrade"
[ "$(dpkg-query -W -f='${Version}' kalmora)" = "$current" ] || fail "$current was not installed"

# The first starts of the new release: the first user's from the autostart
# entry, as the next login runs it.
autostart=$home1/.config/autostart/kalmora.desktop
desktop-file-validate "$autostart" || fail "the autostart entry is no longer valid"
command=$(sed -n 's/^Exec=//p' "$autostart")
window_shows "$command" user1 || fail "$current: the autostart entry did not start Kalmora ($command)"
user2 kalmora --today >/dev/null || fail "$current: kalmora --today of the second user"
snapshot > "$stage/files-after"

# Every file as it was, but for the name days that the first user never
# changed: they are now the new release's, where it corrects them.
new_shipped=$(digest /usr/share/kalmora/svatky.ini)
grep -q "^$old_shipped " /usr/share/kalmora/svatky-shipped.sha256 ||
  fail "$current does not know $previous's name days as shipped"
sed "s|^$folder1/svatky.ini $old_shipped\$|$folder1/svatky.ini $new_shipped|" "$stage/files-before" \
  > "$stage/files-expected"
missing=$(comm -23 "$stage/files-expected" "$stage/files-after")
[ -z "$missing" ] || fail "files changed or gone by the upgrade: $missing"
echo "user files kept: $(wc -l < "$stage/files-before"), the unmodified name days the new release's"
echo "new files: $(comm -13 "$stage/files-expected" "$stage/files-after" | sed "s|$stage/||" | tr '\n' ' ')"

deb_files=$(dpkg -L kalmora | while read -r path; do [ -d "$path" ] || echo "$path"; done)
DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq kalmora >/dev/null || fail "apt-get purge"
dpkg-query -W -f='${Status}' kalmora 2>/dev/null | grep -q "not-installed" ||
  [ -z "$(dpkg-query -W -f='${Status}' kalmora 2>/dev/null)" ] || fail "kalmora is still known to dpkg"
for path in $deb_files; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after the purge"
done
[ ! -e /usr/share/kalmora ] && [ ! -e /usr/libexec/kalmora ] || fail "a folder of the package is left"
snapshot | cmp -s - "$stage/files-after" || fail "the purge changed a user's file"
echo "PASS: upgrade from $previous to $current"
