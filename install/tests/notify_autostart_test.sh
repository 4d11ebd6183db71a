#!/bin/sh
# kalmora --enable-autostart --notify from an install: the login entry runs
# kalmora --notify, and the daily timer is enabled through systemctl --user
# (a stand-in that logs what it is asked); plain --enable-autostart makes
# the -start entry and turns the timer off. A systemctl that hangs is
# bounded, and none at all is told with the cron line to use instead. The
# unit files pass systemd-analyze verify.
#   notify_autostart_test.sh BUILD
. "$(dirname "$0")/../../testing/preamble.sh"
build=$1
prefix=$stage/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export HOME="$stage/home" XDG_CONFIG_HOME="$stage/config"
mkdir -p "$HOME" "$stage/bin"
entry=$XDG_CONFIG_HOME/autostart/kalmora.desktop
# The stand-in: logs its arguments, and hangs when asked to.
cat > "$stage/bin/systemctl" <<END
#!/bin/sh
echo "\$*" >> "$stage/systemctl.log"
[ ! -e "$stage/hang" ] || exec sleep 300
END
chmod 755 "$stage/bin/systemctl"
autostart() { timeout 60 env PATH="$stage/bin:/usr/bin:/bin" "$prefix/bin/kalmora" "$@"; }

autostart --enable-autostart --notify > "$stage/out" 2> "$stage/err" || fail "--notify: status $?"
grep -qx "Exec=$prefix/bin/kalmora --notify" "$entry" || fail "the entry: $(grep Exec "$entry")"
[ "$(cat "$stage/systemctl.log")" = "--user enable --now --quiet kalmora-notify.timer" ] ||
  fail "systemctl: $(cat "$stage/systemctl.log")"
[ ! -s "$stage/err" ] || fail "it said: $(cat "$stage/err")"

: > "$stage/systemctl.log"
autostart --enable-autostart > /dev/null 2> "$stage/err" || fail "plain: status $?"
grep -qx "Exec=$prefix/bin/kalmora -start" "$entry" || fail "the plain entry: $(grep Exec "$entry")"
[ "$(cat "$stage/systemctl.log")" = "--user disable --now --quiet kalmora-notify.timer" ] ||
  fail "plain: systemctl: $(cat "$stage/systemctl.log")"
[ ! -s "$stage/err" ] || fail "plain: it said: $(cat "$stage/err")"

touch "$stage/hang"
begin=$(date +%s)
autostart --enable-autostart --notify > /dev/null 2> "$stage/err" || fail "hanging: status $?"
took=$(( $(date +%s) - begin ))
[ "$took" -le 30 ] || fail "a hanging systemctl held it $took s"
grep -q "neodpověděl do 15 s.*1 0 \* \* \* kalmora --notify" "$stage/err" ||
  fail "hanging: $(cat "$stage/err")"
rm "$stage/hang" "$stage/bin/systemctl"
# No systemctl at all: only the directories without it on PATH.
mkdir "$stage/nobin"
for tool in sh sleep; do ln -s "$(command -v $tool)" "$stage/nobin/$tool"; done
timeout 60 env PATH="$stage/nobin" "$prefix/bin/kalmora" --enable-autostart --notify \
  > /dev/null 2> "$stage/err" || fail "no systemctl: status $?"
[ "$(cat "$stage/err")" = "kalmora: denní oznámení časovačem systemd nelze zapnout: systemd tu \
není (chybí systemctl); oznámení přijde po přihlášení, o půlnoci ho může poslat cron (crontab -e): \
1 0 * * * kalmora --notify" ] || fail "no systemctl: $(cat "$stage/err")"
grep -qx "Exec=$prefix/bin/kalmora --notify" "$entry" || fail "no systemctl: no entry"

units=$prefix/lib/systemd/user
grep -qx "ExecStart=$prefix/bin/kalmora --notify" "$units/kalmora-notify.service" ||
  fail "the service: $(grep ExecStart "$units/kalmora-notify.service")"
if command -v systemd-analyze >/dev/null; then
  mkdir -m 700 "$stage/run"
  (cd "$units" && XDG_RUNTIME_DIR="$stage/run" MANPATH="$prefix/share/man" timeout 60 \
    systemd-analyze verify --user kalmora-notify.timer kalmora-notify.service) ||
    fail "systemd-analyze verify"
else
  echo "systemd-analyze is not installed: the units are not verified"
fi
echo PASS
