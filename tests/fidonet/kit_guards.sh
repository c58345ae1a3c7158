#!/usr/bin/env bash
# What a league does about members that do what the league did not ask
# for, on a co-ordinator and two members with real crashmail and binkd on
# loopback. One case a run:
#
#   kit_guards.sh BIN-DIR CASE [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
#   names    a member added under a name another BBS of the league goes by
#            (as the standings compare names) is refused, naming both; a
#            member renamed on both sides keeps one slot with its scores
#
# Exit 0 when the case holds, 77 when skipped, 1 with a "FAIL:" line.
BIN=$(cd "${1:?usage: kit_guards.sh BIN-DIR CASE [KIT]}" && pwd)
CASE=${2:?usage: kit_guards.sh BIN-DIR CASE [KIT]}
KIT=$(realpath "${3:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

# The names the co-ordinator's BBS index holds, one a line.
index_names() {
  local f=$W/hub/module/TLM-IBBS.IDX i
  [ -r "$f" ] || return 0
  for i in $(seq 0 $(($(stat -c %s "$f") / 25 - 1))); do
    dd if="$f" bs=1 skip=$((i * 25)) count=25 2>/dev/null | sed 's/ *$//'
    echo
  done
}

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
  clean
  log "PASS: names: a shared name is refused, a renamed member keeps one slot with its scores"
}

case "$CASE" in
  names) "case_$CASE" ;;
  *) fail "no case $CASE (names)" ;;
esac
