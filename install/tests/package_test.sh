#!/bin/sh
# ./test --package: builds the Debian package twice (the same bytes both
# times), checks it with lintian, installs it with apt, checks the installed
# files, starts the installed menu entry's command under Xvfb in a temporary
# home until its window shows, and purges it again, with any package the
# install pulled in, so that the machine is left as it was. The second build
# also makes a signed apt repository, with a key made for the test, and the
# upgrade test installs the previous release from one and upgrades it from
# this one.
. "$(dirname "$0")/../../testing/preamble.sh"
cd "$(dirname "$0")/../.."
. setup/packages.sh
setup/install-deps $KALMORA_PACKAGE_PACKAGES $KALMORA_REPOSITORY_PACKAGES

if dpkg-query -W -f='${Status}' kalmora 2>/dev/null | grep -q "ok installed"; then
  fail "kalmora is installed on this machine already; this test installs and purges it"
fi

GNUPGHOME=$stage/gnupg
export GNUPGHOME
mkdir -m 700 "$GNUPGHOME"
on_exit 'gpgconf --kill all'
gpg --batch --passphrase '' --quick-gen-key "Kalmora test <test@kalmora.invalid>" ed25519 sign never \
  2>/dev/null
KALMORA_SIGNING_KEY=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
export KALMORA_SIGNING_KEY

deb=$(./package)
first=$(sha256sum < "$deb")
./package --repository "$stage/repository" >/dev/null
[ "$(sha256sum < "$deb")" = "$first" ] || fail "two builds gave different packages"
echo "reproducible: $(sha256sum "$deb")"
lintian --fail-on error,warning --info "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

note_packages
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$deb" >/dev/null
on_exit purge_packages

desktop-file-validate /usr/share/applications/cz.kalmora.Kalmora.desktop || fail "menu entry"
desktop-file-validate /usr/share/kalmora/kalmora-autostart.desktop || fail "autostart entry"
appstreamcli validate --no-net /usr/share/metainfo/cz.kalmora.Kalmora.metainfo.xml ||
  fail "metainfo"
# Its releases are those of debian/changelog, newest first.
releases=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' \
  /usr/share/metainfo/cz.kalmora.Kalmora.metainfo.xml)
changelog=$(dpkg-parsechangelog --format rfc822 --all | sed -n 's/^\(Version\|Date\): //p' |
  while read -r version && read -r date; do echo "$version $(date -u -d "$date" +%F)"; done)
[ "$releases" = "$changelog" ] || fail "metainfo releases: $releases; changelog: $changelog"
for size in 16 22 24 32 48 64 128 256; do
  file "/usr/share/icons/hicolor/${size}x$size/apps/kalmora.png" |
    grep -q "PNG image data, $size x $size," || fail "icon of $size pixels"
done
for page in man1/kalmora.1.gz man1/kalmora-launch.1.gz cs/man1/kalmora.1.gz cs/man1/kalmora-launch.1.gz; do
  zcat "/usr/share/man/$page" | grep -q '^\.TH KALMORA' || fail "manual page $page"
done

# The menu entry's command, as the desktop would run it, for a new user.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/cz.kalmora.Kalmora.desktop)
home=$stage/home
mkdir "$home"
window_shows "$command" env -i HOME="$home" PATH=/usr/bin:/bin ||
  fail "the menu entry's window did not show"
[ -s "$home/.local/share/kalmora/setup.ini" ] || fail "no working folder in the new home"
# From a status bar, without a display.
[ -n "$(env -i HOME="$home" PATH=/usr/bin:/bin kalmora --today | head -n 1)" ] ||
  fail "kalmora --today printed nothing"
env -i HOME="$home" PATH=/usr/bin:/bin kalmora --enable-autostart >/dev/null
# The earlier name still works.
[ -n "$(env -i HOME="$home" PATH=/usr/bin:/bin kalmora-launch --today | head -n 1)" ] ||
  fail "kalmora-launch --today printed nothing"
autostart="$home/.config/autostart/kalmora.desktop"
[ -f "$autostart" ] || fail "no autostart entry"

purge_packages
# The user's autostart entry outlives the package: its TryExec makes the
# desktop skip it instead of running a missing program at every login.
if command -v gio >/dev/null; then
  if env -i HOME="$home" PATH=/usr/bin:/bin gio launch "$autostart" >/dev/null 2>&1; then
    fail "the autostart entry still launches after the purge"
  fi
fi
for file in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub("^\\.", "", $6); print $6 }'); do
  [ ! -e "$file" ] || fail "$file is left after the purge"
done
install/tests/upgrade_test.sh "$stage/repository" || fail "the upgrade test"
echo "PASS: package $deb"
