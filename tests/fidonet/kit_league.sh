#!/usr/bin/env bash
# A league run the way a sysop runs it: only tlm-kit, with crashmail and
# binkd on loopback. A co-ordinator and three members, one in another zone,
# each set up by `tlm-kit init` and added by `add-member`, each with its own
# server (`serve`); two whole cycles; a fourth member added to the running
# league; a member whose server is down (the cycle exits 75, the member's
# next receive fetches the result); a route removed by hand (check and
# cycle exit 1 and name it, the packet is kept, and once the route is back
# the next cycle delivers it).
#
#   kit_league.sh BIN-DIR     (BIN-DIR holds tlm-kit, TLM-IBBS and DIRLIST)
#
# Exit 0 when every step did what it should; 77 (skipped) when crashmail or
# binkd is not installed; 1 with a "FAIL:" line otherwise. KEEP=1 keeps the
# scratch folder.
BIN=$(cd "${1:?usage: kit_league.sh BIN-DIR}" && pwd)
KIT="$BIN/tlm-kit"
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh source-path=SCRIPTDIR
. "$HERE/league_lib.sh"

HUB=hub
read -r -a PORTS < <(free_ports 5) && [ ${#PORTS[@]} = 5 ] || fail "could not pick free ports"

declare -A ADDRESS=([hub]=1:234/5 [alpha]=1:234/6 [beta]=1:234/7 [gamma]=2:345/6 [delta]=1:234/8 [zeta]=1:234/9)
declare -A PORT=([hub]=${PORTS[0]} [alpha]=${PORTS[1]} [beta]=${PORTS[2]} [gamma]=${PORTS[3]} [delta]=${PORTS[4]})
# fresh_ports NAME...: free ports for BBSes set up later, picked just
# before (another test may have taken one picked at the start since).
fresh_ports() {
  local name ports=()
  read -r -a ports < <(free_ports $#) && [ ${#ports[@]} = $# ] || fail "could not pick free ports"
  for name in "$@"; do
    PORT[$name]=${ports[0]}
    ports=("${ports[@]:1}")
  done
}

member() {   # member NAME: init and add-member
  local name=$1
  printf 'pw-%s-%s\n' "$name" "$RANDOM" >"$W/$name.pw"
  expect 0 "$name" init --role member --address "${ADDRESS[$name]}" --name "${name^} BBS" \
    --sysop "Sysop of $name" --listen "127.0.0.1:${PORT[$name]}" --hub 1:234/5 \
    --hub-host "127.0.0.1:${PORT[hub]}" --password-file "$W/$name.pw"
  "$KIT" add-member "$W/hub" --address "${ADDRESS[$name]}" --name "${name^} BBS" \
    --host "127.0.0.1:${PORT[$name]}" --password-file - <"$W/$name.pw" >"$W/hub.out" 2>"$W/hub.err" ||
    fail "add-member $name: $(cat "$W/hub.err")"
  grep -q "Member ${ADDRESS[$name]} (${name^} BBS) added: Node ID [0-9]" "$W/hub.out" ||
    fail "add-member $name said: $(cat "$W/hub.out")"
}
no_secret() {   # no session password in any log or in the output
  local name
  for name in "$@"; do
    ! grep -rqF -f "$W/$name.pw" "$W"/*/log "$W"/*.out "$W"/*.err ||
      fail "the session password of $name is written in a log or the output"
  done
}

# ---------------------------------------------------------------- a league of four
expect 0 hub init --role coordinator --address 1:234/5 --name "Hub BBS" --sysop "Sysop of hub" \
  --listen "127.0.0.1:${PORT[hub]}"
[ "$(stat -c %a "$W/hub/fido/binkd.cfg")" = 600 ] || fail "binkd.cfg is not mode 600"
expect 1 hub init --role coordinator --address 1:234/5 --name "Hub BBS" --sysop "Sysop of hub" \
  --listen "127.0.0.1:${PORT[hub]}"
grep -q "not overwritten: .*TLM-IBBS.CFG" "$W/hub.err" || fail "a second init did not refuse: $(cat "$W/hub.err")"
expect 1 alpha init --role member --address 1:234/6 --name "Alpha BBS" --sysop "Al" --listen 24554 \
  --hub 1:234/5 --hub-host "127.0.0.1:${PORT[hub]}" --password x
grep -q "is not HOST:PORT" "$W/alpha.err" || fail "a bare --listen port was not refused: $(cat "$W/alpha.err")"
[ ! -e "$W/alpha" ] || fail "a refused init left $W/alpha behind"
for name in alpha beta gamma; do member "$name"; done
[ "$(stat -c %s "$W/hub/module/TLM-NODE.DAT")" = 141 ] || fail "TLM-NODE.DAT is not 3 records"
for name in hub alpha beta gamma; do serve "$name"; done
# A second server of a BBS is refused before binkd starts: the running one
# keeps its pid file; so is one whose port another program holds; binkd
# that cannot listen makes serve fail.
hub_pid=$(cat "$W/hub/fido/binkd.pid")
expect 1 hub serve
grep -q "already runs with pid $hub_pid (fido/binkd.pid), started by tlm-kit serve (pid [0-9]*)" "$W/hub.err" ||
  fail "a second serve was not refused: $(cat "$W/hub.err")"
[ "$(cat "$W/hub/fido/binkd.pid")" = "$hub_pid" ] || fail "a refused serve touched the server's pid file"
# Two serve started at once: one server, and its pid file stays.
stop_server hub
timeout 120 "$KIT" serve "$W/hub" >"$W/hub-serve.out" 2>&1 &
first=$!
timeout 120 "$KIT" serve "$W/hub" >"$W/hub-serve2.out" 2>&1 &
second=$!
for i in $(seq 100); do
  kill -0 "$first" 2>/dev/null || { winner=$second loser=$first; break; }
  kill -0 "$second" 2>/dev/null || { winner=$first loser=$second; break; }
  sleep 0.1
done
[ -n "${loser:-}" ] || fail "two serve of one BBS both run"
SERVER[hub]=$winner
wait "$loser"
[ $? = 1 ] || fail "the second of two serve did not exit 1"
grep -qh "already runs.*started by tlm-kit serve (pid [0-9]*)" "$W/hub-serve.out" "$W/hub-serve2.out" ||
  fail "the refused serve did not name the running one: $(cat "$W/hub-serve.out" "$W/hub-serve2.out")"
for i in $(seq 100); do
  hub_pid=$(cat "$W/hub/fido/binkd.pid" 2>/dev/null)
  [ -n "$hub_pid" ] && [[ "$(readlink "/proc/$hub_pid/exe")" == */binkd ]] && break
  sleep 0.1
done
[[ "$(readlink "/proc/$hub_pid/exe")" == */binkd ]] || fail "no pid file of a running binkd after two serve"
sleep 1
[ "$(cat "$W/hub/fido/binkd.pid" 2>/dev/null)" = "$hub_pid" ] && kill -0 "$hub_pid" ||
  fail "the pid file of the one server did not stay"
# A port another program holds is refused before binkd starts.
expect 0 zeta init --role coordinator --address 1:234/9 --name "Zeta BBS" --sysop "Z" --listen "127.0.0.1:${PORT[hub]}"
expect 1 zeta serve
grep -q "port 127.0.0.1:${PORT[hub]} is in use by another program" "$W/zeta.err" ||
  fail "a serve on a taken port was not refused: $(cat "$W/zeta.err")"
rm -rf "$W/zeta"
expect 0 zeta init --role coordinator --address 1:234/9 --name "Zeta BBS" --sysop "Z" --listen 192.0.2.1:24554
timeout 20 "$KIT" serve "$W/zeta" >"$W/zeta.out" 2>"$W/zeta.err"
RC=$?
[ "$RC" = 1 ] && grep -q "binkd could not listen on 192.0.2.1:24554" "$W/zeta.err" ||
  fail "serve did not fail when binkd could not listen (exit $RC): $(cat "$W/zeta.err")"
[ ! -e "$W/zeta/fido/binkd.pid" ] || fail "a server that could not listen left its pid file"
rm -rf "$W/zeta"
# Without the game's export nothing is sent: cycle, send and check say so.
expect 1 hub cycle
grep -q "the game's export TOLM.IBT is missing in $W/hub/game, so nothing is sent" "$W/hub.err" ||
  fail "the cycle did not name the missing export: $(cat "$W/hub.err")"
expect 1 alpha send
grep -q "export TOLM.IBT is missing" "$W/alpha.err" || fail "send did not name the missing export: $(cat "$W/alpha.err")"
expect 1 beta check
grep -q "export TOLM.IBT is missing" "$W/beta.out" || fail "check did not name the missing export: $(cat "$W/beta.out")"
for bad in Ann Ann:abc; do
  expect 2 hub fake-game "$bad"
done
for name in hub alpha beta gamma; do
  expect 0 "$name" fake-game "Ann of $name:1"
  grep -q "(1 score)" "$W/$name.out" || fail "fake-game said: $(cat "$W/$name.out")"
  expect 0 "$name" check
  grep -q "all is well" "$W/$name.out" || fail "check of $name: $(cat "$W/$name.out")"
done
log "a co-ordinator and three members set up, each with its own server, all well"

cycle() {   # cycle MEMBER...: the members send, the hub cycles, the members receive
  local name
  for name in "$@"; do
    expect 0 "$name" fake-game "Ann of $name:$((RANDOM % 900 + 100))" "Bob of $name:$((RANDOM % 90 + 10))"
    expect 0 "$name" send
  done
  expect 0 hub fake-game "Hank:$((RANDOM % 500 + 100))"
  expect 0 hub cycle
  for name in "$@"; do expect 0 "$name" receive; done
  same_top "$@"
}
cycle alpha beta gamma
first=$(top_entries "$W/hub/game/TOP-IBBS.DAT")
cycle alpha beta gamma
[ "$first" != "$(top_entries "$W/hub/game/TOP-IBBS.DAT")" ] || fail "the second cycle changed nothing"
log "two whole cycles: every member's TOP-IBBS.DAT is the hub's"

# The standings after a run: the hub's page and a member's bulletin, each
# written under a scratch name and renamed over the older file.
mkdir -p "$W/www"
echo "an older page" >"$W/www/league.html"
expect 0 hub cycle --html-out "$W/www/league.html"
grep -q "<title>League standings at Hub BBS</title>" "$W/www/league.html" ||
  fail "cycle --html-out wrote no page: $(head -c 200 "$W/www/league.html")"
grep -q "Alpha BBS" "$W/www/league.html" || fail "the page names no connected game"
[ "$(ls -A "$W/www")" = league.html ] || fail "scratch files left beside the page: $(ls -A "$W/www")"
expect 0 alpha receive --ansi-out "$W/alpha/bulletin.ans"
grep -aq "InterBBS top-ten" "$W/alpha/bulletin.ans" || fail "receive --ansi-out wrote no bulletin"
grep -aq "Ann of alpha" "$W/alpha/bulletin.ans" || fail "the bulletin lacks alpha's own score"
[ "$(tr -cd '\n' <"$W/alpha/bulletin.ans" | wc -c)" = "$(tr -cd '\r' <"$W/alpha/bulletin.ans" | wc -c)" ] ||
  fail "the bulletin's lines do not end CR LF"
expect 1 hub cycle --html-out "$W/no-such-folder/league.html"
grep -q "league.html not written" "$W/hub.err" || fail "an unwritable page was not named: $(cat "$W/hub.err")"
log "cycle --html-out and receive --ansi-out write the page and the bulletin"

# ---------------------------------------------------------------- a fourth member joins
member delta
serve delta
cycle alpha beta gamma delta
# A whole top-ten that holds the new member's scores, or that they did
# not make.
best=$(top_entries "$W/delta/game/TOP-IBBS.DAT")
grep -q " of delta/" <<<"$best" || [ "$(grep -c . <<<"$best")" = 10 ] ||
  fail "the result of the fourth member's first cycle: $(tr '\n' ' ' <<<"$best")"
for name in hub alpha beta gamma delta; do [ -z "$(find "$W/$name/data" "$W/$name/netmail" "$W/$name/fido/insecure" -type f)" ] ||
  fail "$name: something is left in data/, netmail/ or fido/insecure"; done
log "a fourth member added to the running league, its top-ten is the hub's"

# ---------------------------------------------------------------- a wrong session password
sed -i "s/ $(cat "$W/alpha.pw")\$/ wrong-password/" "$W/alpha/fido/binkd.cfg"
expect 0 alpha fake-game "Ann of alpha:77"
expect 1 alpha send
grep -q "mail for 1:234/5 was not delivered: the session password was refused" "$W/alpha.err" ||
  fail "send did not name the refused password: $(cat "$W/alpha.err")"
expect 1 alpha check
grep -q "mail for 1:234/5 has waited .*: the last session with it (.*) showed: the session password was refused" \
  "$W/alpha.out" || fail "check did not name the session's cause: $(cat "$W/alpha.out")"
expect 1 hub check
grep -q "the last session with 1:234/6 (.*) showed: the session password was refused" "$W/hub.out" ||
  fail "the hub's check did not name the refused password: $(cat "$W/hub.out")"
sed -i "s/ wrong-password\$/ $(cat "$W/alpha.pw")/" "$W/alpha/fido/binkd.cfg"
expect 0 alpha send
log "a wrong session password: send exits 1 and says so; once mended, the next send delivers"

# A member without its hub's route is told what a member can do.
sed -i '/^ROUTE "1:234\/5"/d' "$W/alpha/fido/crashmail.prefs"
expect 0 alpha fake-game "Ann of alpha:78"
expect 1 alpha send
grep -q "no route for 1:234/5 .*put back the hub's line 'ROUTE \"1:234/5\" \"1:234/5\" 1:234/6'" "$W/alpha.err" ||
  fail "a member's missing route got other advice: $(cat "$W/alpha.err")"
! grep -q add-member "$W/alpha.err" || fail "a member was told to run add-member"
sed -i "s|^NETMAIL |ROUTE \"1:234/5\" \"1:234/5\" 1:234/6\nNETMAIL |" "$W/alpha/fido/crashmail.prefs"
expect 0 alpha send
[ -z "$(find "$W/alpha/data" "$W/alpha/fido/held" -type f)" ] || fail "alpha's held packet was not sent"

# ---------------------------------------------------------------- a member's server is down
stop_server gamma
expect 0 hub fake-game "Hank:999"
expect 75 hub cycle
grep -q "mail for 2:345/6 waits in the outbound: its server could not be reached" "$W/hub.err" ||
  fail "the cycle did not name the unreachable member: $(cat "$W/hub.err")"
ls "$W"/hub/outbound.002/* >/dev/null 2>&1 || fail "the mail for 2:345/6 is not kept in outbound.002"
expect 1 hub check
grep -q "mail for 2:345/6 has waited" "$W/hub.out" || fail "check did not name the waiting mail"
expect 1 gamma check
grep -q "binkd server is not running" "$W/gamma.out" || fail "check did not see its server down: $(cat "$W/gamma.out")"
for name in alpha beta delta; do expect 0 "$name" receive; done
same_top alpha beta delta
expect 0 gamma receive
same_top gamma
[ -z "$(ls -A "$W/hub/outbound.002")" ] || fail "mail for 2:345/6 still waits after its receive"
serve gamma
log "a member's server down: the cycle exits 75, the member's receive gets the result"

# ---------------------------------------------------------------- a route removed by hand
sed -i '/^ROUTE "1:234\/7"/d' "$W/hub/fido/crashmail.prefs"
expect 1 hub check
grep -q '^1:234/7 (Beta BBS) has no ROUTE line' "$W/hub.out" || fail "check did not name the route: $(cat "$W/hub.out")"
expect 0 hub fake-game "Hank:1234"
expect 1 hub cycle
grep -q "no route for 1:234/7 in fido/crashmail.prefs" "$W/hub.err" ||
  fail "the cycle did not name the missing route: $(cat "$W/hub.err")"
beta_id=$(node_id 1:234/7)
kept=$(cd "$W/hub/data" && compgen -G "TM$beta_id.*") || fail "beta's packet was not kept in data/"
[ -z "$(ls -A "$W/hub/fido/bad")" ] || fail "a message went to crashmail's bad area"
for name in alpha gamma delta; do expect 0 "$name" receive; done
same_top alpha gamma delta
sed -i "s|^NETMAIL |ROUTE \"1:234/7\" \"1:234/7\" 1:234/5\nNETMAIL |" "$W/hub/fido/crashmail.prefs"
expect 0 hub cycle
[ -z "$(find "$W/hub/data" "$W/hub/fido/held" -type f)" ] || fail "the kept packet was not sent once the route was back"
[ -e "$W/beta/inbound/$kept" ] || fail "$kept did not arrive at beta"
expect 0 beta receive
same_top alpha beta gamma delta
for name in hub alpha beta gamma delta; do expect 0 "$name" check; done

# ---------------------------------------------------------------- a member that shares a Node ID
# 1:243/6 has the digits of alpha's 1:234/6: the same Node ID. add-member
# refuses it and changes nothing; one put into the node list by hand is
# named by check.
echo pw-epsilon >"$W/epsilon.pw"
for file in fido/crashmail.prefs fido/binkd.cfg module/TLM-NODE.LST module/TLM-NODE.DAT; do
  cp "$W/hub/$file" "$W/before.${file##*/}"
done
expect 1 hub add-member --address 1:243/6 --name "Epsilon BBS" --host 127.0.0.1:1 --password-file "$W/epsilon.pw"
grep -q "the member 1:234/6 and the member 1:243/6 share the Node ID [0-9]*: .*nothing was changed" "$W/hub.err" ||
  fail "add-member did not refuse the shared Node ID: $(cat "$W/hub.err")"
expect 1 hub add-member --address 1:243/5 --name "Epsilon BBS" --host 127.0.0.1:1 --password-file "$W/epsilon.pw"
grep -q "the co-ordinator 1:234/5 and the member 1:243/5 share the Node ID 866439" "$W/hub.err" ||
  fail "add-member did not refuse the co-ordinator's Node ID: $(cat "$W/hub.err")"
for file in fido/crashmail.prefs fido/binkd.cfg module/TLM-NODE.LST module/TLM-NODE.DAT; do
  cmp -s "$W/hub/$file" "$W/before.${file##*/}" || fail "a refused add-member changed $file"
done
printf '1:243/6\r\nEpsilon BBS\r\n' >>"$W/hub/module/TLM-NODE.LST"
expect 1 hub check
grep -q "the member 1:234/6 and the member 1:243/6 share the Node ID" "$W/hub.out" ||
  fail "check did not name the shared Node ID: $(cat "$W/hub.out")"
# Mail waiting for a member that is removed: remove-member takes it away
# (the flow file and the packet copy it names); mail for an address that is
# no longer a member is a problem of its own, not a peer to wait for.
waiting() {   # a flow file for 1:243/6 naming a packet copy in fido/attach
  echo packet >"$W/hub/fido/attach/TM999999.001"
  echo "^$W/hub/fido/attach/TM999999.001" >"$W/hub/outbound/00f30006.clo"
}
waiting
expect 0 hub remove-member --address 1:243/6
grep -q "Mail that waited for 1:243/6 removed: outbound/00f30006.clo, fido/attach/TM999999.001" "$W/hub.out" ||
  fail "remove-member did not say what waiting mail it removed: $(cat "$W/hub.out")"
[ ! -e "$W/hub/outbound/00f30006.clo" ] && [ ! -e "$W/hub/fido/attach/TM999999.001" ] ||
  fail "remove-member left the waiting mail of 1:243/6"
[ "$(stat -c %s "$W/hub/module/TLM-NODE.DAT")" = 188 ] || fail "TLM-NODE.DAT is not 4 records after remove-member"
cmp -s "$W/hub/module/TLM-NODE.LST" "$W/before.TLM-NODE.LST" || fail "remove-member did not take 1:243/6 out of the node list"
! grep -q "1:243/6" "$W/hub/fido/crashmail.prefs" "$W/hub/fido/binkd.cfg" "$W/hub/module/TLM-NODE.LST" ||
  fail "remove-member left a line of 1:243/6"
waiting
expect 1 hub check
grep -q "mail for 1:243/6 waits in the outbound (.*00f30006.clo) and is never sent: 1:243/6 is no longer a member" "$W/hub.out" ||
  fail "check took a removed member's mail for a peer to retry: $(cat "$W/hub.out")"
expect 1 hub cycle
grep -q "mail for 1:243/6 .* is no longer a member" "$W/hub.err" || fail "cycle took a removed member's mail for a peer to retry: $(cat "$W/hub.err")"
expect 0 hub remove-member --address 1:243/6
expect 0 hub check
no_secret epsilon
no_secret alpha beta gamma delta
log "a route removed by hand: check and cycle exit 1, the packet is kept and sent once the route is back"

# ---------------------------------------------------------------- hostile values and files
# Values that would add a line to a settings file, or be read as a marker,
# or mean "no password", are refused before anything is written.
hostile() {   # hostile OPTION VALUE: an init of "omega" with that value
  local -a args=(--role member --address 1:234/11 --name "Omega BBS" --sysop "O" --listen "127.0.0.1:${PORT[hub]}"
    --hub 1:234/5 --hub-host "127.0.0.1:${PORT[hub]}")
  local i
  [ "$1" = --password ] || args+=(--password-file "$W/alpha.pw")
  for i in "${!args[@]}"; do [ "${args[$i]}" = "$1" ] && args[$((i + 1))]=$2 && set -- "" ""; done
  [ -n "$1" ] && args+=("$1" "$2")
  kit omega init "${args[@]}"
  [ "$RC" = 1 ] || fail "init with a hostile value exited $RC: $(cat "$W/omega.err")"
  [ ! -e "$W/omega" ] || fail "init with a hostile value left $W/omega behind"
}
hostile --hub-host $'127.0.0.1:29998\n'
hostile --name "@NODES@"
hostile --sysop "@NODES@"
hostile --location $'x\nnode 1:1/1@fidonet h:1 leaked'
hostile --password -
timeout 10 "$KIT" init "$W/omega" --role member --address 1:234/11 --name O --sysop O --listen 127.0.0.1:1 \
  --hub 1:234/5 --hub-host 127.0.0.1:1 --password-file /dev/zero >"$W/omega.out" 2>"$W/omega.err"
RC=$?
[ "$RC" = 1 ] && [ ! -e "$W/omega" ] || fail "--password-file /dev/zero: exit $RC: $(cat "$W/omega.err")"
(cd "$W" && mkdir empty && cd empty && "$KIT" init "" --role coordinator --address 1:9/9 --name E --sysop E \
  --listen 127.0.0.1:1 >/dev/null 2>&1; echo $? >../empty.rc)
[ "$(cat "$W/empty.rc")" = 2 ] && [ -z "$(ls -A "$W/empty")" ] || fail "init \"\" exited $(cat "$W/empty.rc") or wrote into the current folder"
for name in hub alpha; do
  for log in tlm-kit.log binkd.log crashmail.log; do
    [ "$(stat -c %a "$W/$name/log/$log")" = 600 ] || fail "$name's log/$log is not mode 600"
  done
done
# A node list with one bad entry: add-member refuses before it writes.
cp "$W/hub/module/TLM-NODE.LST" "$W/good.lst"
printf 'not an address\r\nBad BBS\r\n' >>"$W/hub/module/TLM-NODE.LST"
for file in fido/crashmail.prefs fido/binkd.cfg module/TLM-NODE.LST; do cp "$W/hub/$file" "$W/before.${file##*/}"; done
expect 1 hub add-member --address 1:234/12 --name "Twelve BBS" --host 127.0.0.1:1 --password-file "$W/epsilon.pw"
grep -q "entry 5 of the node list, \"not an address\"" "$W/hub.err" || fail "add-member did not name the bad entry: $(cat "$W/hub.err")"
for file in fido/crashmail.prefs fido/binkd.cfg module/TLM-NODE.LST; do
  cmp -s "$W/hub/$file" "$W/before.${file##*/}" || fail "add-member with a bad node list changed $file"
done
cp "$W/good.lst" "$W/hub/module/TLM-NODE.LST"
# A player's name holding a terminal's control sequences reaches the
# terminal as glyphs.
cp "$W/alpha/game/TOP-IBBS.DAT" "$W/top.keep"
printf '\033]0;owned\a\033[2J' | dd of="$W/alpha/game/TOP-IBBS.DAT" bs=1 seek=35 conv=notrunc 2>/dev/null
expect 0 alpha top
! grep -q $'\033\|\a' "$W/alpha.out" || fail "top wrote control bytes to the terminal"
grep -q "owned" "$W/alpha.out" || fail "top did not show the hostile name as glyphs: $(cat "$W/alpha.out")"
cp "$W/top.keep" "$W/alpha/game/TOP-IBBS.DAT"
log "hostile values, a bad node list and a hostile player's name: refused or shown as glyphs, nothing written"

# ---------------------------------------------------------------- the admin commands
expect 0 hub status
grep -q "^  1:234/6  Node ID 863541  Alpha BBS  host 127.0.0.1:${PORT[alpha]}  last packet " "$W/hub.out" ||
  fail "status did not show alpha: $(cat "$W/hub.out")"
expect 0 alpha status
grep -q "last send:    .* (exit 0)" "$W/alpha.out" || fail "a member's status: $(cat "$W/alpha.out")"
expect 0 hub config "bbs-name=Hub BBS II"
grep -q "^bbs-name=Hub BBS II$" "$W/hub.out" || fail "config did not set the name: $(cat "$W/hub.out")"
expect 1 hub config bbs-name=a,b
expect 2 hub config no-such-setting=1
expect 0 hub upgrade
echo "a changed copy" >>"$W/alpha/module/DIRLIST"
expect 0 alpha upgrade
grep -q "module/DIRLIST: now the installed" "$W/alpha.out" || fail "upgrade did not replace the changed copy: $(cat "$W/alpha.out")"
cmp -s "$W/alpha/module/DIRLIST" "$BIN/DIRLIST" || fail "upgrade left another DIRLIST"
expect 0 hub units "$W/units"
ls "$W"/units/tlm-kit-cycle@.timer "$W"/units/tlm-kit-cycle@*.service.d/user.conf >/dev/null ||
  fail "units wrote no template and instance: $(ls "$W/units")"
grep -q '^RandomizedDelaySec=' "$W/units/tlm-kit-cycle@.timer" || fail "the cycle's timer has no RandomizedDelaySec"
for name in hub alpha beta gamma delta; do expect 0 "$name" check; done
log "status, config, upgrade and units on the running league"

# ---------------------------------------------------------------- the kit under faults
# A busy flag left by a killed binkd, a stale crashmail lock and a
# half-written stats file: the next send mends each, says so, and waits
# on none of them.
echo 999999 >"$W/alpha/outbound/00ea0005.bsy"
: >"$W/alpha/fido/crashmail.prefs.busy"
printf 'CS' >"$W/alpha/fido/crashmail.stats"
expect 0 alpha fake-game "Ann of alpha:4242"
started=$(date +%s)
expect 0 alpha send
[ $(($(date +%s) - started)) -lt 10 ] || fail "send waited on a stale flag or lock"
for said in "removed fido/crashmail.prefs.busy, crashmail's lock" "fido/crashmail.stats is not in crashmail's format"; do
  grep -qF "$said" "$W/alpha.err" || fail "send did not say: $said: $(cat "$W/alpha.err")"
done
# The dead flag: removed by send or by alpha's own server's upkeep,
# whichever came first, and said once.
[ ! -e "$W/alpha/outbound/00ea0005.bsy" ] || fail "a busy flag whose process is gone stayed"
[ "$(grep -cF "removed outbound/00ea0005.bsy, the busy flag of 1:234/5 that process 999999" "$W/alpha/log/tlm-kit.log")" = 1 ] ||
  fail "the dead busy flag was not said once: $(grep -F 00ea0005.bsy "$W/alpha/log/tlm-kit.log")"
grep -q "^send: sent 1 packet, all delivered$" "$W/alpha.out" || fail "send's summary: $(cat "$W/alpha.out")"
# A member removed from the league: its send is told so by the
# co-ordinator's refusal, the co-ordinator names its mail, and check
# --remove-orphans clears it.
fresh_ports zeta
member zeta
serve zeta
expect 0 zeta fake-game "Zed:5"
expect 0 zeta send
expect 0 hub remove-member --address 1:234/9
expect 0 zeta fake-game "Zed:6"
expect 1 zeta send
grep -q "the co-ordinator 1:234/5 took this BBS's mail without a session password: .* no longer a member of the league" \
  "$W/zeta.err" || fail "a removed member's send did not say so: $(cat "$W/zeta.err")"
expect 0 hub fake-game "Hank:77"
expect 1 hub cycle
grep -q "fido/insecure/TM[0-9]*\.[0-9]* came from 1:234/9, which is no longer a member of the league" "$W/hub.err" ||
  fail "the cycle did not name the removed member's mail: $(cat "$W/hub.err")"
expect 0 hub check --remove-orphans
expect 0 hub check
stop_server zeta
log "a stale busy flag, lock and stats file mended by the next send; a removed member told and its mail cleared"

# ---------------------------------------------------------------- a league made by the kit of before
# tests/fidonet/legacy-kit holds the files the kit of an earlier release
# wrote for a co-ordinator (1:234/5) and its member (1:234/7) in
# /tmp/tlm-legacy: moved to this run's folder and ports, given the
# programs (upgrade), they run a round with this kit.
here=$(cd "$(dirname "$0")" && pwd)
cp -r "$here/legacy-kit" "$W/old"
fresh_ports old/hub old/mem
for file in "$W"/old/*/fido/* "$W"/old/*/log/tlm-kit.log; do
  sed -i -e "s|/tmp/tlm-legacy|$W/old|g" -e "s|:24701|:${PORT[old/hub]}|g" -e "s|:24702|:${PORT[old/mem]}|g" "$file"
done
chmod 600 "$W"/old/*/fido/binkd.cfg
for name in hub mem; do
  mkdir -p "$W/old/$name"/{game,data,netmail,inbound,outbound,log} "$W/old/$name"/fido/{tmp,attach,bad,insecure,partial,held}
  folder=$(echo "$W/old/$name" | tr a-z A-Z)
  expect 0 "old/$name" config game-path="$folder/GAME" ibbs-path="$folder/MODULE" data-path="$folder/DATA" \
    msg-path="$folder/NETMAIL" inbound-path="$folder/INBOUND" logs-path="$folder/LOG"
  "$KIT" upgrade "$W/old/$name" --programs "$BIN" >"$W/old-$name.out" 2>&1 || fail "upgrade of the old $name: $(cat "$W/old-$name.out")"
  [ "$(stat -c %a "$W/old/$name/log/tlm-kit.log")" = 600 ] || fail "upgrade left the old $name's log readable by others"
done
serve old/hub
serve old/mem
expect 0 old/mem fake-game "Old Ann:321"
expect 0 old/mem send
expect 0 old/hub fake-game "Old Hank:123"
expect 0 old/hub cycle
expect 0 old/mem receive
cmp -s "$W/old/mem/game/TOP-IBBS.DAT" "$W/old/hub/game/TOP-IBBS.DAT" || fail "the old member's top-ten is not its hub's"
grep -q "Old Ann" "$W/old/hub/game/TOP-IBBS.DAT" || fail "the old member's score did not reach its hub"
expect 0 old/hub check
expect 0 old/mem check
log "PASS: a league set up by the kit of before runs a round with this one"
