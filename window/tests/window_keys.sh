# What the tests of a real window under Xvfb and Openbox share: the
# environment of a user of their own, and starting and waiting for windows.
# Sourced after testing/preamble.sh; needs $kalmora.
#   start_window ARGUMENT...  starts `kalmora ARGUMENT...` in the background,
#                             sets $pid and waits for its window (20 s)
#   windows_of PID            how many windows the process shows
#   gone_within SECONDS       whether $pid ends within SECONDS
#   milliseconds              the time now, in ms
export HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/.config" XDG_DATA_HOME="$stage/home/.local/share"
export XDG_CACHE_HOME="$stage/home/.cache" XDG_RUNTIME_DIR="$stage/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
command -v xdotool >/dev/null && command -v wmctrl >/dev/null || fail "xdotool and wmctrl are needed"
milliseconds() { echo $(( $(date +%s%N) / 1000000 )); }
windows_of() { wmctrl -lp | awk -v pid="$1" '$3 == pid' | wc -l; }
start_window() {
  "$kalmora" "$@" &
  pid=$!
  on_exit "kill $pid 2>/dev/null"
  for wait in $(seq 200); do
    [ "$(windows_of "$pid")" -eq 0 ] || return 0
    kill -0 "$pid" 2>/dev/null || fail "kalmora $* ended without a window"
    sleep 0.1
  done
  fail "kalmora $* showed no window within 20 s"
}
gone_within() {
  for wait in $(seq $(( $1 * 10 ))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  return 1
}
