#!/bin/sh
# Mounts a fresh, empty file system of a kind for the file-system tests, or
# unmounts it again. Needs root; FAT and exFAT go through FUSE on images, so
# no kernel module is needed.
#   mount_fs.sh mount KIND FOLDER     KIND: tmpfs, vfat, exfat or bindfs
#   mount_fs.sh umount KIND FOLDER
# Exit status 77 with a reason on standard output when it cannot mount here.
set -eu
action=$1 kind=$2 folder=$3
images=$folder.images
cannot() { echo "$*"; exit 77; }

if [ "$action" = umount ]; then
  # The last processes of a test may still be letting go of their files.
  for _ in $(seq 20); do
    case $kind in
      tmpfs) umount "$folder" 2>/dev/null && break ;;
      *) { fusermount -u "$folder" 2>/dev/null || umount "$folder" 2>/dev/null; } && break ;;
    esac
    sleep 0.1
  done
  [ -f "$images/loop" ] && losetup -d "$(cat "$images/loop")"
  rm -rf "$images"
  exit 0
fi

[ "$(id -u)" -eq 0 ] || cannot "mounting $kind needs root"
[ -e /dev/fuse ] || [ "$kind" = tmpfs ] || cannot "no /dev/fuse"
need() { command -v "$1" >/dev/null 2>&1 || cannot "$1 is not installed"; }
mkdir -p "$folder" "$images"
case $kind in
  tmpfs)
    mount -t tmpfs -o size=64m kalmora-test "$folder" || cannot "mount -t tmpfs failed" ;;
  vfat)
    need mkfs.vfat; need fusefat
    truncate -s 64M "$images/fs.img"
    mkfs.vfat "$images/fs.img" >/dev/null
    fusefat -o rw+ "$images/fs.img" "$folder" >/dev/null 2>&1 || cannot "fusefat failed" ;;
  exfat)
    need mkfs.exfat; need mount.exfat-fuse; need losetup
    truncate -s 64M "$images/fs.img"
    mkfs.exfat "$images/fs.img" >/dev/null
    loop=$(losetup -f --show "$images/fs.img" 2>/dev/null) || cannot "no loop device"
    echo "$loop" > "$images/loop"
    mount.exfat-fuse "$loop" "$folder" >/dev/null 2>&1 || cannot "mount.exfat-fuse failed" ;;
  bindfs)
    need bindfs
    mkdir -p "$images/under"
    bindfs "$images/under" "$folder" || cannot "bindfs failed" ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
