#!/usr/bin/env bash
# tlm-kit units on the host, judged by the programs that read what it
# writes: a co-ordinator in a folder whose path systemd escapes (tolm-hub)
# and a member owned by another user; systemd-analyze verify must find
# nothing in any unit, systemd-analyze security must rate each service 3.0
# or better, logrotate must take every log of log/ (the module's
# TLM-IBBS.LOG too) and, after a rotation, status must still tell the
# member's last send and receive. A template the sysop changed is kept and
# named, never a reason to refuse; something in the way of a file makes
# units refuse before it writes anything.
#
#   tests/kit_units.sh BIN-DIR     (tlm-kit, TLM-IBBS and DIRLIST in BIN-DIR)
#
# Exit 0 when all holds, 1 with a "FAIL:" line, 77 (skipped) without
# systemd-analyze, systemd-escape or logrotate (scripts/deps.sh installs
# logrotate).
set -euo pipefail
bin=$(cd "$1" && pwd)
kit="$bin/tlm-kit"
for tool in systemd-analyze systemd-escape logrotate; do
  command -v "$tool" >/dev/null || { echo "no $tool here"; exit 77; }
done
W=$(mktemp -d /tmp/tlm-units.XXXXXX)
trap 'rm -rf "$W"' EXIT
chmod 755 "$W"
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "kit units: $*"; }
units="$W/units"
hub="$W/tolm-hub"
member="$W/my.member-2"

"$kit" init "$hub" --role coordinator --address 1:234/5 --name "Hub BBS" \
  --sysop "Hub Sysop" --listen 127.0.0.1:24931 >/dev/null
echo "a-secret" >"$W/password"
"$kit" init "$member" --role member --address 1:234/7 --name "Member BBS" \
  --sysop "Member Sysop" --listen 127.0.0.1:24932 --hub 1:234/5 \
  --hub-host 127.0.0.1:24931 --password-file "$W/password" >/dev/null
# The member belongs to a user of its own when run as root: games, whose
# group's id is not its user id.
member_user=$(id -un)
if [ "$(id -u)" = 0 ] && id games >/dev/null 2>&1; then
  chown -R games:games "$member"
  member_user=games
fi

step "units for both"
"$kit" units "$hub" "$units" >"$W/hub.out" 2>&1 || { cat "$W/hub.out"; fail "units of the hub failed"; }
"$kit" units "$member" "$units" >"$W/member.out" 2>&1 || { cat "$W/member.out"; fail "units of the member failed"; }
hub_instance=$(systemd-escape --path "$hub")
member_instance=$(systemd-escape --path "$member")
services=("tlm-kit-binkd@$hub_instance.service" "tlm-kit-cycle@$hub_instance.service"
          "tlm-kit-binkd@$member_instance.service" "tlm-kit-send@$member_instance.service"
          "tlm-kit-receive@$member_instance.service")
timers=("tlm-kit-cycle@$hub_instance.timer" "tlm-kit-send@$member_instance.timer"
        "tlm-kit-receive@$member_instance.timer")
for service in "${services[@]}"; do
  case $service in *"$hub_instance"*) user=$(id -un) ;; *) user=$member_user ;; esac
  [ "$(cat "$units/$service.d/user.conf" 2>/dev/null)" = "$(printf '[Service]\nUser=%s' "$user")" ] ||
    fail "no User=$user in $service.d/user.conf: $(ls "$units")"
done
grep -qF "systemctl enable --now 'tlm-kit-binkd@$hub_instance.service' 'tlm-kit-cycle@$hub_instance.timer'" "$W/hub.out" ||
  fail "units printed another enable line: $(cat "$W/hub.out")"

step "systemd-analyze verify and security"
export SYSTEMD_UNIT_PATH="$units:"
(cd "$units" && systemd-analyze verify --man=no "${services[@]}" "${timers[@]}") >"$W/verify.out" 2>&1 ||
  { cat "$W/verify.out"; fail "systemd-analyze verify failed"; }
[ ! -s "$W/verify.out" ] || { cat "$W/verify.out"; fail "systemd-analyze verify finds fault with the units"; }
for service in "${services[@]}"; do
  systemd-analyze security --offline=true "$service" >"$W/security.out" 2>&1 || true
  rating=$(sed -n 's/^→ Overall exposure level for .*: \([0-9.]*\) .*/\1/p' "$W/security.out")
  [ -n "$rating" ] || { cat "$W/security.out"; fail "systemd-analyze security rated no $service"; }
  step "$service: $rating"
  awk -v r="$rating" 'BEGIN { exit !(r <= 3.0) }' ||
    { grep '✗' "$W/security.out"; fail "$service is rated $rating, more than 3.0"; }
done
unset SYSTEMD_UNIT_PATH

step "logrotate"
# The module's log as TLM-IBBS writes it, and a week of the member's runs.
echo "<< the module's log >>" >"$hub/log/TLM-IBBS.LOG"
printf '2027-01-02 09:00:00 receive: exit 0\n2027-01-02 10:00:00 send: exit 75\n' >>"$member/log/tlm-kit.log"
for bbs in "$hub" "$member"; do
  rotate=$(ls "$units"/tlm-kit-*"$(basename "$bbs" | sed 's/-/%2d/g')".logrotate)
  logrotate -d -s "$W/logrotate.state" "$rotate" >"$W/logrotate.out" 2>&1 ||
    { cat "$W/logrotate.out"; fail "logrotate -d refuses $rotate"; }
  ! grep -i '^error' "$W/logrotate.out" || fail "logrotate -d finds errors in $rotate"
done
grep -qxF "considering log $member/log/tlm-kit.log" "$W/logrotate.out" ||
  { cat "$W/logrotate.out"; fail "logrotate does not take the member's tlm-kit.log"; }
# Into a file first: grep -q ending at the first match would leave
# logrotate writing into a closed pipe, and pipefail take that for a miss.
logrotate -d -s "$W/logrotate.state" "$units"/tlm-kit-*tolm%2dhub.logrotate >"$W/logrotate.hub.out" 2>&1 || true
grep -qxF "considering log $hub/log/TLM-IBBS.LOG" "$W/logrotate.hub.out" ||
  { cat "$W/logrotate.hub.out"; fail "logrotate does not take the module's TLM-IBBS.LOG"; }
logrotate -f -s "$W/logrotate.state" "$units"/tlm-kit-*member%2d2.logrotate >"$W/rotated.out" 2>&1 ||
  { cat "$W/rotated.out"; fail "logrotate could not rotate the member's logs"; }
[ ! -s "$member/log/tlm-kit.log" ] && [ -s "$member/log/tlm-kit.log.1" ] ||
  fail "the rotation left $(ls "$member/log")"
"$kit" status "$member" >"$W/status.out"
grep -qF "last send:    2027-01-02 10:00:00 (exit 75)" "$W/status.out" &&
  grep -qF "last receive: 2027-01-02 09:00:00 (exit 0)" "$W/status.out" ||
  { cat "$W/status.out"; fail "status lost the last runs in the rotation"; }

step "a changed template is kept, something in the way refuses all"
sed -i 's/^OnCalendar=.*/OnCalendar=*-*-* 04:30:00/' "$units/tlm-kit-cycle@.timer"
"$kit" units "$hub" "$units" >"$W/again.out" 2>&1 || { cat "$W/again.out"; fail "units refused after the timer was edited"; }
grep -qF "kept $units/tlm-kit-cycle@.timer as it is" "$W/again.out" || fail "units did not name the edited timer: $(cat "$W/again.out")"
grep -qx 'OnCalendar=\*-\*-\* 04:30:00' "$units/tlm-kit-cycle@.timer" || fail "units overwrote the edited timer"
mkdir -p "$W/fresh/tlm-kit-binkd@.service"
code=0
"$kit" units "$member" "$W/fresh" >"$W/refused.out" 2>&1 || code=$?
[ $code = 1 ] || fail "units with a folder in the way exited $code: $(cat "$W/refused.out")"
[ "$(ls -A "$W/fresh")" = "tlm-kit-binkd@.service" ] || fail "a refused units left $(ls -A "$W/fresh")"
step "PASS"
