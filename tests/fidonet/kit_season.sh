#!/usr/bin/env bash
# A member that did not receive for a fortnight while the co-ordinator
# began a new season, on real crashmail and binkd over loopback. Fifteen
# results of the old season (.020 to .076) wait in the member's inbound
# when the co-ordinator runs TLM-IBBS -RESET, whose packet numbers start
# again; its next cycle sends .002. The member's first receive must file
# the new season's result, not the old ones over it, and say all is well.
# Then the next season begins with tlm-kit new-season: refused from a
# script without --yes and on a member, archived in seasons/ with --yes
# (beside the history of the season reset by hand), and the next cycle
# brings every member the new season's first result.
#
#   kit_season.sh BIN-DIR [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
# Exit 0 when it holds, 77 when crashmail or binkd is missing, 1 with a
# "FAIL:" line otherwise. KEEP=1 keeps the scratch folder.
BIN=$(cd "${1:?usage: kit_season.sh BIN-DIR [KIT]}" && pwd)
KIT=$(realpath "${2:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

counter() {   # counter NAME VALUE: the module's last packet number
  python3 -c 'import sys; sys.stdout.buffer.write(int(sys.argv[1]).to_bytes(2, "little"))' "$2" \
    >"$W/$1/module/PACKET.CTL"
}

league_start hub delta
expect 0 delta fake-game "Gus:400"
expect 0 delta send
delta_id=$(node_id "${ADDRESS[delta]}")
# The old season: fifteen nights whose results reach the member's server
# and wait there, unfiled.
for n in $(seq 20 4 76); do
  counter hub $((n - 1))
  expect 0 hub fake-game "Ann:8600" "Xena:9000"
  expect 0 hub cycle
done
waiting=$(find "$W/delta/inbound" -name "TM$delta_id.0[2-7][0-9]" | wc -l)
[ "$waiting" = 15 ] || fail "$waiting old results wait at delta, not 15: $(ls "$W/delta/inbound")"
# A new season by hand, as the module's own command does it.
(cd "$W/hub/module" && "$BIN/TLM-IBBS" -RESET </dev/null >/dev/null 2>&1) || fail "TLM-IBBS -RESET failed"
counter hub 1
expect 0 hub fake-game "Hank:100"
expect 0 delta fake-game "Gus:400"
expect 0 delta send
expect 0 hub cycle
[ -e "$W/delta/inbound/TM$delta_id.002" ] || fail "the new season's .002 did not reach delta: $(ls "$W/delta/inbound")"
expect 0 delta receive
cmp -s "$W/delta/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT" ||
  fail "delta shows another season than the hub: $(top_entries "$W/delta/game/TOP-IBBS.DAT" | tr '\n' ' ')"
grep -q "set aside 15 older results, all well" "$W/delta.out" || fail "receive said: $(cat "$W/delta.out")"
top_entries "$W/delta/game/TOP-IBBS.DAT" | grep -q "Ann\|Xena" && fail "delta still shows the old season"
[ "$(top_entries "$W/delta/game/TOP-IBBS.DAT" | head -1)" = "Delta BBS/Gus/400" ] ||
  fail "delta's first entry: $(top_entries "$W/delta/game/TOP-IBBS.DAT" | head -1)"
[ "$(find "$W/delta/fido/superseded" -type f | wc -l)" = 15 ] || fail "fido/superseded: $(ls "$W/delta/fido/superseded")"
[ -z "$(leftovers delta)" ] || fail "delta left: $(leftovers delta)"
expect 0 delta check
log "a new season while fifteen old results waited: the member files the new one, exit 0"

expect 2 hub new-season </dev/null
grep -q "needs --yes" "$W/hub.err" || fail "new-season without --yes said: $(cat "$W/hub.err")"
[ -e "$W/hub/module/TLM-IBBS.DAT" ] || fail "a refused new-season changed the database"
expect 1 delta new-season --yes
expect 0 hub new-season --yes
# The season reset by hand left its history in an archive of its own.
grep -q "by hand" "$W/hub/seasons/1-$(date +%F)/season.txt" ||
  fail "the season reset by hand was not archived: $(ls -R "$W/hub/seasons")"
archive=$W/hub/seasons/2-$(date +%F)
[ -d "$archive" ] || fail "no archive $archive: $(ls "$W/hub/seasons")"
grep -q "state=finished" "$archive/season.txt" || fail "season.txt: $(cat "$archive/season.txt")"
grep -q "Gus" "$archive/standings.txt" || fail "the archived standings lack Gus: $(cat "$archive/standings.txt")"
for form in ans html json; do [ -s "$archive/standings.$form" ] || fail "no standings.$form"; done
[ ! -e "$W/hub/module/TLM-IBBS.DAT" ] || fail "new-season left the database"
expect 0 hub fake-game "Iris:50"
expect 0 hub cycle
expect 0 delta receive
cmp -s "$W/delta/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT" || fail "delta lacks the new season's first result"
[ "$(top_entries "$W/delta/game/TOP-IBBS.DAT")" = "Hub BBS/Iris/50" ] ||
  fail "the new season's first result: $(top_entries "$W/delta/game/TOP-IBBS.DAT" | tr '\n' ' ')"
log "new-season: refused without --yes and on a member; archived, and the next cycle brings the new season"
