# The Debian packages that building and testing Kalmora needs.
KALMORA_BUILD_PACKAGES="cmake g++ make pkg-config libglib2.0-dev nettle-dev libgtest-dev libbenchmark-dev qt6-base-dev libfontconfig-dev qt6-qpa-plugins libgl-dev"
# qt6ct and the fonts: the window is tested under a desktop's own colour
# scheme and font, as users set them.
# xdg-utils: the tests choose the desktop's editor with xdg-mime, as users do.
# fusefat, exfat-fuse, bindfs and their mkfs: the working folder is tested on
# FAT, exFAT and FUSE as on a USB stick or a disk shared with Windows.
# x11-utils, sway, qt6-wayland: the window's class and icon under X11, its
# app_id under a headless Wayland compositor. qt6-gtk-platformtheme: the
# window under GNOME's own font and colours. xdotool, wmctrl: keys, clicks
# and the windows shown, as a person uses them.
# clang and its runtimes: ./test fuzzes every target for a short while.
# strace: the add-note races slow an add's renames down.
# acl, attr: getfacl and getfattr are the reference for the ACL and the
# extended attributes a rewrite keeps. libfuse3-dev: a test's own FUSE file
# system that stops answering beside an add.
# clang-format: a test keeps every C++ file as .clang-format lays it out.
# tzdata: the date tests run again in a time zone far from UTC.
# locales: the tests generate the locales of English, French, Swedish and
# Japanese desktops.
KALMORA_TEST_PACKAGES="clang clang-format libclang-rt-14-dev tzdata locales xvfb xauth desktop-file-utils procps xdg-utils libglib2.0-bin file python3-icalendar python3-dateutil qt6ct fonts-dejavu-core fonts-noto-core fonts-liberation2 fonts-cantarell strace fuse3 fusefat exfat-fuse bindfs dosfstools exfatprogs x11-utils sway qt6-wayland qt6-gtk-platformtheme openbox xdotool wmctrl libfaketime acl attr libfuse3-dev"
# python3-vobject: the vCard reader is compared with another one; radicale
# and vdirsyncer: contacts come through a CardDAV server and a sync.
KALMORA_TEST_PACKAGES="$KALMORA_TEST_PACKAGES python3-vobject radicale vdirsyncer"
# --ics imported by a second calendar program.
KALMORA_TEST_PACKAGES="$KALMORA_TEST_PACKAGES khal syncthing"
# --notify: a notification server of the tests' own on a private session bus.
KALMORA_TEST_PACKAGES="$KALMORA_TEST_PACKAGES python3-gi dbus-daemon dbus-bin syncthing"
# syncthing: two instances share a working folder.
# hyperfine and remind: a quick round of bench/limits.sh, the peer of --ics.
KALMORA_TEST_PACKAGES="$KALMORA_TEST_PACKAGES hyperfine remind"
KALMORA_RUN_PACKAGES="xdg-utils"
# Building the Debian package, and checking it.
KALMORA_PACKAGE_PACKAGES="libglib2.0-bin debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils file xvfb xauth x11-utils"
# Making the signed apt repository (./package --repository), and serving it
# to apt in the upgrade test.
KALMORA_REPOSITORY_PACKAGES="apt-utils gnupg python3"
