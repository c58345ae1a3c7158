#!/usr/bin/env bash
# What a league does about members that do what the league did not ask
# for, on a co-ordinator and two members with real crashmail and binkd on
# loopback. One case a run:
#
#   kit_guards.sh BIN-DIR CASE [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
#   names    a member added under a name another BBS of the league goes by
#            (as the standings compare names) is refused, naming both; a
#            member renamed on both sides, and the co-ordinator renamed,
#            keep one slot with their scores
#   foreign  plain netmail from member Alpha to member Beta (routed by the
#            co-ordinator) and to the co-ordinator itself: set aside and
#            named once, every send, cycle, receive and check exits 0
#   limits   files a member's session offers that the league has no use
#            for (a 1 MiB file named like a packet, a 100 KiB one, a file
#            of another name) never reach the co-ordinator's inbound, nor a
#            member's the other way, and the next run names each refusal
#            once; a stranger's file in the inbound is named by check
#
# Exit 0 when the case holds, 77 when skipped, 1 with a "FAIL:" line.
BIN=$(cd "${1:?usage: kit_guards.sh BIN-DIR CASE [KIT]}" && pwd)
CASE=${2:?usage: kit_guards.sh BIN-DIR CASE [KIT]}
KIT=$(realpath "${3:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

# The names the co-ordinator's BBS index holds, one a line.
index_names() { standings "$W/hub/module" bbses name; }

case_names() {
  league_start hub alpha beta
  whole_round
  local list
  list=$(cat "$W/hub/module/TLM-NODE.LST")
  printf 'pw-late\n' >"$W/late.pw"
  local name
  for name in "Beta BBS" "BETA bbs" "hub bbs"; do
    kit hub add-member --address 1:234/9 --name "$name" --host 127.0.0.1:1 --password-file "$W/late.pw"
    [ "$RC" = 1 ] || fail "add-member of a second \"$name\" exited $RC, not 1"
    said hub "not added: the (member 1:234/7|co-ordinator 1:234/5) \\(\"(Beta|Hub) BBS\"\\) and the member 1:234/9 \\(\"$name\"\\) share the name" ||
      fail "add-member did not name both BBSes of \"$name\": $(cat "$W/hub.err")"
    [ "$(cat "$W/hub/module/TLM-NODE.LST")" = "$list" ] || fail "add-member of \"$name\" changed the node list"
  done
  expect 0 hub check
  log "a name the league has already is refused, naming both"

  # Beta becomes Bravo: on the co-ordinator first, then on the member.
  expect 0 hub rename-member --address 1:234/7 --name "Bravo BBS"
  said hub "renamed from Beta BBS to Bravo BBS: its slot [0-9]+ with 10 score\\(s\\)" ||
    fail "rename-member did not say the slot moved: $(cat "$W/hub.out")"
  renamed beta "Bravo BBS"
  # Its scores stand under the new name alone, before it has sent again.
  expect 0 hub cycle
  has_newest beta
  top_entries "$W/hub/game/TOP-IBBS.DAT" | grep -q "^Beta BBS/" && fail "the old name stays in the top-ten"
  expect 0 beta config "bbs-name=Bravo BBS" "registered-name=Bravo BBS"
  said beta "refuses its packets" && fail "config said the packets are refused after the rename: $(cat "$W/beta.out")"
  whole_round
  [ "$(index_names | grep -c '^BRAVO BBS$')" = 1 ] && ! index_names | grep -q '^BETA BBS$' ||
    fail "the index does not hold Bravo once and Beta never: $(index_names | tr '\n' '|')"
  [ "$(top_entries "$W/hub/game/TOP-IBBS.DAT" | grep -c "^Bravo BBS/")" = 1 ] ||
    fail "Bravo's scores are not in the top-ten once: $(top_entries "$W/hub/game/TOP-IBBS.DAT" | tr '\n' ' ')"
  expect 0 hub check
  expect 0 beta check
  log "a member renamed on the co-ordinator, then by itself: one slot with its scores"

  # Alpha renames itself first: its packets are refused until the
  # co-ordinator renames it too, and check says so on both sides.
  expect 0 alpha config "bbs-name=Apex BBS"
  said alpha "refuses its packets until its sysop runs: tlm-kit rename-member HUB-DIR --address 1:234/6 --name 'Apex BBS'" ||
    fail "config did not say the co-ordinator must rename alpha too: $(cat "$W/alpha.out")"
  expect 1 alpha check
  said alpha "the co-ordinator knows it as \"Alpha BBS\"" || fail "check of alpha did not name the rename to come: $(cat "$W/alpha.out")"
  scores
  expect 0 alpha send
  expect 0 beta send
  expect 1 hub cycle
  said hub "sent as \"Apex BBS\", but 1:234/6 is in the node list as \"Alpha BBS\".*tlm-kit rename-member $W/hub --address 1:234/6 --name 'Apex BBS'" ||
    fail "cycle did not refuse alpha's packet naming the rename: $(cat "$W/hub.err")"
  expect 1 hub check
  said hub "fido/refused/TM863541\.[0-9]+: .*sent as \"Apex BBS\"" || fail "check of the hub did not name the refused packet: $(cat "$W/hub.out")"
  top_entries "$W/hub/game/TOP-IBBS.DAT" | grep -q "^Apex BBS/" && fail "a refused packet's scores are in the top-ten"
  expect 0 hub rename-member --address 1:234/6 --name "Apex BBS"
  expect 0 alpha config "registered-name=Apex BBS"
  renamed alpha "Apex BBS"
  rm -f "$W"/hub/fido/refused/*
  expect 0 alpha receive
  expect 0 beta receive
  whole_round
  [ "$(index_names | grep -c '^APEX BBS$')" = 1 ] && ! index_names | grep -q '^ALPHA BBS$' ||
    fail "the index does not hold Apex once and Alpha never: $(index_names | tr '\n' '|')"
  for name in hub alpha beta; do expect 0 "$name" check; done
  # The co-ordinator renamed by config: its own slot goes with it.
  expect 0 hub config "bbs-name=Centre BBS"
  renamed hub "Centre BBS"
  whole_round
  [ "$(index_names | grep -c '^CENTRE BBS$')" = 1 ] && ! index_names | grep -q '^HUB BBS$' ||
    fail "the index does not hold Centre once and Hub never: $(index_names | tr '\n' '|')"
  for name in hub alpha beta; do expect 0 "$name" check; done
  clean
  log "PASS: names: a shared name is refused, a renamed member keeps one slot with its scores, and its packets are refused until both sides agree"
}

# plain_netmail FOLDER/N.msg FROM TO TEXT: a netmail as a sysop's mail
# reader writes it (Local, no file attached), from and to ZONE:NET/NODE.
plain_netmail() {
  python3 - "$@" <<'PYTHON'
import struct, sys
path, origin, destination, text = sys.argv[1:5]
def address(text):
    zone, rest = text.split(":")
    net, node = rest.split("/")
    return int(zone), int(net), int(node)
oz, on, of = address(origin)
dz, dn, df = address(destination)
def field(text, width):
    return text.encode().ljust(width, b"\0")[:width]
header = (field("A Sysop", 36) + field("Another Sysop", 36) + field("Hello", 72)
          + field("03 Jan 27  12:00:00", 20)
          + struct.pack("<13H", 0, df, of, 0, on, dn, dz, oz, 0, 0, 0, 0x0100, 0))
kludges = "\x01INTL %d:%d/%d %d:%d/%d\r" % (dz, dn, df, oz, on, of)
with open(path, "wb") as out:
    out.write(header + (kludges + text + "\r").encode() + b"\0")
PYTHON
}

case_foreign() {
  league_start hub alpha beta
  whole_round
  # Alpha's sysop writes to Beta and to the co-ordinator with a reader of
  # their own, and a crashmail of their own sends both by the hub.
  mkdir -p "$W/alpha-mail"
  plain_netmail "$W/alpha-mail/2.msg" 1:234/6 1:234/7 "Hello Beta, from Alpha"
  plain_netmail "$W/alpha-mail/3.msg" 1:234/6 1:234/5 "Hello hub, from Alpha"
  sed -e "s|^NETMAIL .*|NETMAIL \"NETMAIL\" 1:234/6 MSG \"$W/alpha-mail\"|" \
    -e "s|^LOGFILE .*|LOGFILE \"$W/alpha-mail.log\"|" \
    -e "s|^STATSFILE .*|STATSFILE \"$W/alpha-mail.stats\"|" \
    -e "s|^AKA .*|&\nROUTE \"1:234/7\" \"1:234/5\" 1:234/6|" \
    "$W/alpha/fido/crashmail.prefs" >"$W/alpha-mail.prefs"
  crashmail SCAN SETTINGS "$W/alpha-mail.prefs" >"$W/alpha-mail.out" 2>&1 ||
    fail "crashmail SCAN of alpha's own mail failed: $(cat "$W/alpha-mail.out")"
  grep -q "2 messages exported" "$W/alpha-mail.out" || fail "crashmail did not export alpha's own mail: $(cat "$W/alpha-mail.out")"
  scores
  expect 0 alpha send
  expect 0 beta send
  expect 0 hub cycle
  said hub "netmail/[0-9]+\.msg, a netmail from 1:234/6 \(A Sysop\) to 1:234/5 .*is not the league's: set aside as fido/foreign/" ||
    fail "cycle did not name the netmail to the co-ordinator: $(cat "$W/hub.err")"
  has_newest hub alpha beta
  expect 0 alpha receive
  expect 0 beta receive
  said beta "netmail/[0-9]+\.msg, a netmail from 1:234/6 \(A Sysop\) to 1:234/7 .*is not the league's: set aside as fido/foreign/" ||
    fail "receive did not name the netmail to beta: $(cat "$W/beta.err")"
  grep -q "Hello Beta, from Alpha" "$W"/beta/fido/foreign/*.msg || fail "beta's netmail is not in its fido/foreign"
  grep -q "Hello hub, from Alpha" "$W"/hub/fido/foreign/*.msg || fail "the hub's netmail is not in its fido/foreign"
  same_top alpha beta
  # Named once: the next runs and checks say nothing of it.
  local name
  whole_round
  for name in hub alpha beta; do
    expect 0 "$name" check
    ! said "$name" "foreign|not the league's" || fail "check of $name named the netmail again: $(cat "$W/$name.out")"
  done
  clean
  log "PASS: foreign: netmail that is not the league's is set aside, named once, and fails no run"
}

# offer FROM TO-STEM FILE...: FROM's binkd sends the files to the node of
# the outbound stem (a flow file of its own), deleting them once sent.
offer() {
  local from=$1 stem=$2 file
  shift 2
  for file in "$@"; do echo "^$file"; done >>"$W/$from/outbound/$stem.flo"
}

case_limits() {
  league_start hub alpha beta
  whole_round
  mkdir -p "$W/junk"
  head -c 1048576 /dev/zero >"$W/junk/TM863541.999"
  head -c 102400 /dev/zero >"$W/junk/TM863541.998"
  echo "not the league's" >"$W/junk/notes.txt"
  offer alpha 00ea0005 "$W/junk/TM863541.999" "$W/junk/TM863541.998" "$W/junk/notes.txt"
  scores
  expect 0 alpha send
  local name
  for name in TM863541.999 TM863541.998 notes.txt; do
    [ ! -e "$W/hub/inbound/$name" ] && [ ! -e "$W/hub/fido/insecure/$name" ] ||
      fail "the co-ordinator's binkd took $name"
    grep -q "skipping $name (destructive" "$W/hub/log/binkd.log" || fail "binkd did not refuse $name"
  done
  [ -z "$(ls "$W/hub/fido/partial")" ] || fail "binkd kept a part of a refused file: $(ls "$W/hub/fido/partial")"
  expect 0 beta send
  expect 0 hub cycle
  for name in "TM863541.999 \\(1048576 bytes" "TM863541.998 \\(102400 bytes" "notes.txt \\(17 bytes"; do
    [ "$(grep -cE "binkd refused $name, from 1:234/6, .*ask the sysop of 1:234/6" "$W/hub.err")" = 1 ] ||
      fail "cycle did not name binkd's refusal of $name once: $(cat "$W/hub.err")"
  done
  has_newest hub alpha beta
  # The other way: a member's binkd takes no more from the co-ordinator.
  head -c 1048576 /dev/zero >"$W/junk/TM860629.999"
  offer hub 00ea0007 "$W/junk/TM860629.999"
  kit hub cycle
  expect 0 beta receive
  said beta "binkd refused TM860629.999 \\(1048576 bytes, from 1:234/5" || fail "receive did not name binkd's refusal: $(cat "$W/beta.err")"
  [ ! -e "$W/beta/inbound/TM860629.999" ] || fail "beta's binkd took a 1 MiB file"
  grep -q "skipping TM860629.999 (destructive" "$W/beta/log/binkd.log" || fail "beta's binkd did not refuse the 1 MiB file"
  expect 0 alpha receive
  whole_round
  # One that came before the limits, or by hand: named by check.
  echo "left here" >"$W/hub/inbound/readme.1st"
  expect 1 hub check
  said hub "inbound/readme.1st is no file of the league" || fail "check did not name the stranger's file: $(cat "$W/hub.out")"
  ! said hub "binkd refused" || fail "check named binkd's refusals again: $(cat "$W/hub.err")"
  rm "$W/hub/inbound/readme.1st"
  expect 0 hub check
  clean
  log "PASS: limits: binkd takes no file the league has no use for, check names one that came anyway"
}

case "$CASE" in
  names | foreign | limits) "case_$CASE" ;;
  *) fail "no case $CASE (names, foreign, limits)" ;;
esac
