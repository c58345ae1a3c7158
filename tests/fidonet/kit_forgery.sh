#!/usr/bin/env bash
# A hostile member of a league of a co-ordinator and two members, with real
# crashmail and binkd on loopback, tries to overwrite the other member's
# scores:
#
#   kit_forgery.sh BIN-DIR [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
#   by name    Alpha sets its BBS name to Beta's and sends: the co-ordinator
#              refuses the packet (cycle exits 1 and names it, check names
#              it with the remedy), Beta's scores stay, and once Alpha's name
#              is back its next packet is filed
#   by prefix  in Alpha's own authenticated session, a packet named with
#              Beta's Node ID: refused the same way, Beta's scores stay
#
# Exit 0 when both hold, 77 when skipped, 1 with a "FAIL:" line.
BIN=$(cd "${1:?usage: kit_forgery.sh BIN-DIR [KIT]}" && pwd)
KIT=$(realpath "${2:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

top() { top_entries "$W/hub/game/TOP-IBBS.DAT" | tr '\n' ' '; }
in_top() { [[ " $(top)" == *" $1 "* ]]; }   # in_top BBS/PLAYER/SCORE
beta_stays() {   # Beta's own score is in the hub's top-ten, no forged one
  in_top "Beta BBS/Bob/5000" || fail "$1: Beta's score is gone: $(top)"
  [[ "$(top)" != *Mallory* ]] || fail "$1: a forged score was filed: $(top)"
}

league_start hub alpha beta
expect 0 hub fake-game "Hubert:300"
expect 0 alpha fake-game "Al:100"
expect 0 beta fake-game "Bob:5000"
expect 0 alpha send
expect 0 beta send
expect 0 hub cycle
beta_stays "the first cycle"
log "a league of hub, alpha and beta; Beta BBS/Bob/5000 in the top-ten"

# By name: Alpha's packet says it is Beta BBS.
expect 0 alpha config "bbs-name=Beta BBS"
expect 0 alpha fake-game "Mallory:1"
expect 0 alpha send
expect 1 hub cycle
said hub "inbound/TM[0-9]{6}\.[0-9]{3} \(from 1:234/6\) was refused by TLM-IBBS -IBBSIN: it is sent as \"Beta BBS\", but 1:234/6 is in the node list as \"Alpha BBS\"" ||
  fail "cycle did not name the packet sent under Beta's name: $(cat "$W/hub.err")"
beta_stays "a packet under Beta's name"
refused=$(find "$W/hub/fido/refused" -name 'TM*' ! -name '*.why' | head -n 1)
[ -n "$refused" ] && [ -s "$refused.why" ] || fail "no packet with its note in fido/refused"
grep -q "^from 1:234/6: it is sent as \"Beta BBS\"" "$refused.why" || fail "the note does not name the session: $(cat "$refused.why")"
expect 1 hub check
said hub "fido/refused/${refused##*/}: from 1:234/6: .*bbs-name back" ||
  fail "check did not name the refused packet with its remedy: $(cat "$W/hub.out")"
# The remedy: Alpha's name back; its next packet is filed.
expect 0 alpha config "bbs-name=Alpha BBS"
expect 0 alpha fake-game "Al:200"
expect 0 alpha send
rm -f "$refused" "$refused.why"
expect 0 hub cycle
in_top "Alpha BBS/Al/200" || fail "Alpha's packet under its own name was not filed: $(top)"
beta_stays "Alpha's name back"
log "by name: refused, named by cycle and check, Beta's scores stay; filed again once the name is back"

# By prefix: Alpha's own session carries a packet named for Beta, whose
# records agree with Beta's Node ID.
beta_id=$(node_id 1:234/7)
[ -n "$beta_id" ] || fail "status names no Node ID for beta: $("$KIT" status "$W/hub" 2>&1)"
forged="$W/alpha/forged/TM$beta_id.051"
mkdir -p "$W/alpha/forged"
{
  for _ in $(seq 10); do
    printf '%-10s%-25s%-35s' "" "Beta BBS" "Mallory"
    printf '\x10\x27\x00\x00'   # 10000, little-endian
  done
  printf '%74s' ""
  printf '%-6s%-35s%33s' "$beta_id" "Beta BBS" ""
} >"$forged"
[ "$(stat -c %s "$forged")" = 888 ] || fail "the forged packet is not 888 bytes"
echo "$forged" >"$W/alpha/outbound/00ea0005.flo"
timeout 20 binkd -p -P 1:234/5 "$W/alpha/fido/binkd.cfg" >/dev/null 2>&1
grep -q "rcvd: TM$beta_id.051 .*1:234/6@fidonet" "$W/hub/log/binkd.log" ||
  fail "the hub's binkd did not take the forged file in alpha's session"
expect 1 hub cycle
said hub "inbound/TM$beta_id.051 \(from 1:234/6\) was refused: it is named as a packet of member 1:234/7 \(Beta BBS\), but came in the session of 1:234/6" ||
  fail "cycle did not name the forged packet by its session: $(cat "$W/hub.err")"
[ -s "$W/hub/fido/refused/TM$beta_id.051.why" ] || fail "the forged packet is not in fido/refused"
beta_stays "a packet with Beta's Node ID in alpha's session"
expect 1 hub check
said hub "fido/refused/TM$beta_id.051: from 1:234/6: .*ask the sysop of 1:234/6 why it sent it" ||
  fail "check did not name the forged packet with its remedy: $(cat "$W/hub.out")"
# Beta's own packet still counts.
expect 0 beta fake-game "Bob:6000"
expect 0 beta send
expect 0 hub cycle
in_top "Beta BBS/Bob/6000" || fail "Beta's own packet was not filed: $(top)"
log "PASS: by prefix: refused, named by cycle and check, Beta's own packets still filed"
