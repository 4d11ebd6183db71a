# The opening that Kalmora's shell tests share. A test sources it first:
#   . "$(dirname "$0")/../../testing/preamble.sh"
# and has then, with `set -eu` on:
#   $testing          this folder, with settings-file, qt6ct-config, mount_fs.sh
#   $stage            a fresh folder of its own (mode 0755, so that another
#                     user may be let into part of it), removed at the end
#   fail TEXT         "FAIL: TEXT" ("FAIL (CONTEXT): ..." when $context is
#                     set), and the test ends with status 1
#   skip TEXT         "SKIP: TEXT", and the test ends with status 77, which
#                     CTest counts as skipped
#   on_exit COMMAND   runs COMMAND at the end, before $stage is removed; the
#                     last one given runs first
#   ship_files FOLDER the shipped name days and an empty notes file (-1) in
#                     FOLDER, made if missing; needs $data, the shipped files'
#                     folder
#   $sudo             nothing as root, else "sudo"
#   note_packages     notes the packages installed now, for purge_packages
#   purge_packages    purges kalmora and every package installed since
#                     note_packages, so that the machine is left as it was
#   window_shows COMMAND [RUNNER...]
#                     runs a desktop entry's command line under Xvfb, through
#                     RUNNER (env -i ..., setpriv ...), until a window of the
#                     class Kalmora shows, whichever name started it; fails
#                     (status 1) when none shows within 20 s
#   start_radicale    a CalDAV and CardDAV server on 127.0.0.1, its port in
#                     $port, its data and log in $stage, stopped at the end;
#                     needs $python
#   file_system KIND FOLDER
#                     FOLDER, new, on a fresh file system of KIND: "folder"
#                     (a plain folder), tmpfs, vfat, exfat or bindfs, mounted
#                     and unmounted at the end; skips where it cannot mount
set -eu
testing=$(cd "$(dirname "$0")/../../testing" && pwd)
context=${context:-}
fail() {
  echo "FAIL${context:+ ($context)}: $*"
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}
exit_commands=""
on_exit() { exit_commands="{ $1; } || true; $exit_commands"; }
stage=$(mktemp -d)
chmod 755 "$stage"
trap 'cd /; eval "$exit_commands"; rm -rf "$stage"' EXIT
file_system() {
  if [ "$1" = folder ]; then
    mkdir -m 755 "$2"
    return
  fi
  status=0
  reason=$(sh "$testing/mount_fs.sh" mount "$1" "$2") || status=$?
  [ "$status" -ne 77 ] || skip "$reason"
  [ "$status" -eq 0 ] || fail "mounting $1: $reason"
  on_exit "sh '$testing/mount_fs.sh' umount '$1' '$2' >/dev/null 2>&1"
}
ship_files() {
  mkdir -p "$1"
  cp "$data/svatky.ini" "$1/svatky.ini"
  printf -- '-1\n' > "$1/poznamky.ini"
}
window_shows() {
  shown_command=$1
  shift
  "$@" xvfb-run -a sh -c '
    '"$shown_command"' &
    for wait in $(seq 200); do
      if xwininfo -root -tree | grep -q "(\"[a-z-]*\" \"Kalmora\")  *[1-9][0-9]*x"; then
        kill $!; exit 0
      fi
      sleep 0.1
    done
    kill $!; exit 1'
}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
note_packages() { dpkg-query -W -f='${Package}\n' | sort > "$stage/packages-before"; }
purge_packages() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq kalmora >/dev/null 2>&1 || true
  pulled=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$stage/packages-before" - | tr '\n' ' ')
  [ -z "$pulled" ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq $pulled >/dev/null
}
start_radicale() {
  port=$($python -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$stage/radicale.conf" <<END
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = authenticated
[storage]
filesystem_folder = $stage/radicale
[logging]
level = warning
END
  radicale --config "$stage/radicale.conf" > "$stage/radicale.log" 2>&1 &
  on_exit "kill $!"
}
