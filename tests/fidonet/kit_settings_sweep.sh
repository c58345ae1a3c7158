#!/usr/bin/env bash
# The sysop's ordinary settings on real crashmail and binkd over loopback:
# every value the configuration editor takes for each flag, folder names
# with dashes, dots and letters a subject cannot carry, members in other
# zones and at point addresses, node lists edited by hand. Each
# combination either works end to end (every member's newest scores
# filed at the co-ordinator, its result back at every member, nothing left
# in the outbound, netmail/ or data/, check saying all is well, units
# written for the member's folder) or is
# refused before anything runs with one line that names the setting and
# what works (and that line's remedy, carried out, gives a league that
# works again), and each such line is one the troubleshooting tables of
# the sysop's guide show. One line a combination:
#
#   works    WHAT
#   refused  WHAT: THE LINE
#
#   kit_settings_sweep.sh BIN-DIR [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
# Exit 0 when every combination did one or the other; 77 (skipped) when
# crashmail or binkd is not installed; 1 with a "FAIL:" line otherwise.
# The flags go pairwise (five rows cover every pair of the four); about
# 30 s.
BIN=$(cd "${1:?usage: kit_settings_sweep.sh BIN-DIR [KIT]}" && pwd)
KIT=$(realpath "${2:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

one_line() {   # one_line NAME: what the last run of NAME said, which must be one line
  local text
  text=$(output "$1")
  [ "$(printf '%s\n' "$text" | grep -c .)" = 1 ] || fail "$1 said more (or less) than one line: $text"
  printf '%s\n' "${text#tlm-kit: }"
}
all_well() {   # check says all is well on each
  local name
  for name in "$@"; do
    expect 0 "$name" check
  done
}
round() {   # round HUB MEMBER...: new scores, every send, the cycle, every receive
  local hub=$1 name
  shift
  ROUND=$((ROUND + 1))
  for name in "$hub" "$@"; do expect 0 "$name" fake-game "R$ROUND of $name:$((ROUND * 10 + ${#name}))"; done
  for name in "$@"; do expect 0 "$name" send; done
  expect 0 "$hub" cycle
  has_newest "$@"
  for name in "$@"; do
    expect 0 "$name" receive
    cmp -s "$W/$name/game/TOP-IBBS.DAT" "$W/$hub/game/TOP-IBBS.DAT" || fail "$name: TOP-IBBS.DAT is not the hub's"
  done
  clean "$hub" "$@"
  all_well "$hub" "$@"
}
works() { echo "works    $*"; }
refused() {
  echo "refused  $1: $2"
  printf '%s\n' "$2" >>"$W/refused.lines"
}
# refuse WHAT PATTERN NAME COMMAND [ARGS]: exits 1 with one line matching PATTERN
refuse() {
  local what=$1 pattern=$2 line
  shift 2
  expect 1 "$@"
  line=$(one_line "$1")
  grep -qE -- "$pattern" <<<"$line" || fail "$what: the line does not say $pattern: $line"
  refused "$what" "$line"
}
# remedy NAME: the "tlm-kit remove-member ..." command the last run of NAME named, run
remedy() {
  local command
  command=$(output "$1" | grep -o "tlm-kit remove-member $W/$1 --address [^ ,;]*" | head -1)
  [ -n "$command" ] || fail "no remove-member remedy in: $(output "$1")"
  eval "kit $1 remove-member ${command#tlm-kit remove-member "$W/$1" }"
  [ "$RC" = 0 ] || fail "the remedy '$command' exited $RC: $(cat "$W/$1.err")"
}

league_start hub alpha beta
round hub alpha beta
works "defaults (attach-flag=CRASH direct-flag=YES everywhere)"

# ---------------------------------------------------------------- the flags
# Pairwise over the hub's and alpha's Attach and Direct Flags (beta keeps
# the defaults); the last row puts the defaults back.
word() { case "$1" in a0) echo CRASH ;; a1) echo HOLD ;; d0) echo YES ;; d1) echo NO ;; esac; }
for row in 0111 1011 1101 1110 0000; do
  ha=$(word "a${row:0:1}") hd=$(word "d${row:1:1}") ma=$(word "a${row:2:1}") md=$(word "d${row:3:1}")
  expect 0 hub config "attach-flag=$ha" "direct-flag=$hd"
  expect 0 alpha config "attach-flag=$ma" "direct-flag=$md"
  round hub alpha beta
  works "hub attach-flag=$ha direct-flag=$hd, alpha attach-flag=$ma direct-flag=$md"
done
expect 0 hub config multi-coord-flag=YES
round hub alpha beta
works "hub multi-coord-flag=YES"
expect 0 hub config multi-coord-flag=NO

# The role and addresses the mail programs were set up for.
for setting in coordinator-flag=YES route-to-address=1:234/9 network-address=1:234/8; do
  expect 0 alpha fake-game "Waits:1"
  expect 0 alpha config "$setting"
  refuse "alpha $setting, check" "tlm-kit config $W/alpha ${setting%%=*}=" alpha check
  refuse "alpha $setting, send" "tlm-kit config $W/alpha ${setting%%=*}=.*nothing was done" alpha send
  [ -e "$W/alpha/game/TOLM.PLK" ] || fail "send with $setting took the scores"
  eval "kit alpha config $(output alpha | grep -o "${setting%%=*}=[^ ]*" | head -1)"
done
expect 0 hub config coordinator-flag=NO
refuse "hub coordinator-flag=NO, cycle" "tlm-kit config $W/hub coordinator-flag=YES" hub cycle
expect 0 hub config coordinator-flag=YES
round hub alpha beta
works "the role and addresses set back as the lines said"
# A settings line binkd does not know: check shows binkd's own words.
cp "$W/hub/fido/binkd.cfg" "$W/binkd.cfg.good"
echo "no-such-keyword 1" >>"$W/hub/fido/binkd.cfg"
refuse "hub fido/binkd.cfg with an unknown keyword, check" "binkd refuses fido/binkd.cfg: .*line [0-9]+.*unknown keyword" \
  hub check
cp "$W/binkd.cfg.good" "$W/hub/fido/binkd.cfg"

# ---------------------------------------------------------------- folders and addresses
read -r -a ports < <(free_ports 4) || fail "could not pick free ports"
member() {   # member NAME FOLDER ADDRESS PORT: init, add-member, serve
  local name=$1 folder=$2 address=$3 port=$4
  printf 'pw-%s-%s\n' "$name" "$RANDOM" >"$W/$name.pw"
  ADDRESS[$folder]=$address PORT[$folder]=$port
  "$KIT" init "$W/$folder" --role member --address "$address" --name "${name^} BBS" --sysop "Sysop" \
    --listen "127.0.0.1:$port" --hub 1:234/5 --hub-host "127.0.0.1:${PORT[hub]}" --password-file "$W/$name.pw" \
    >"$W/$folder.out" 2>"$W/$folder.err" || fail "init $folder: $(cat "$W/$folder.err")"
  expect 0 hub add-member --address "$address" --name "${name^} BBS" --host "127.0.0.1:$port" \
    --password-file "$W/$name.pw"
  serve "$folder"
}
member delta d-e.f_g+H 1:234/10 "${ports[0]}"
member gamma gamma 2:345/6 "${ports[1]}"
member omega omega 4095:1/1 "${ports[2]}"
# round takes the folder's name as the member's; these have their own.
for folder in d-e.f_g+H gamma omega; do
  ROUND=$((ROUND + 1))
  expect 0 hub fake-game "R$ROUND of hub:1"
  expect 0 "$folder" fake-game "R$ROUND of $folder:$((ROUND * 1000))"
  expect 0 "$folder" send
  expect 0 hub cycle
  top_entries "$W/hub/game/TOP-IBBS.DAT" | grep -F "/R$ROUND of $folder/$((ROUND * 1000))" >/dev/null ||
    fail "$folder's scores are not in the hub's top-ten"
  expect 0 "$folder" receive
  cmp -s "$W/$folder/game/TOP-IBBS.DAT" "$W/hub/game/TOP-IBBS.DAT" || fail "$folder: TOP-IBBS.DAT is not the hub's"
  clean hub "$folder"
  all_well hub "$folder"
  mkdir -p "$W/units-$folder"
  expect 0 "$folder" units "$W/units-$folder"
  ls "$W/units-$folder"/tlm-kit-send@*.service.d/user.conf >/dev/null 2>&1 ||
    fail "units of $folder wrote no drop-in: $(output "$folder")"
  works "member folder $folder at ${ADDRESS[$folder]} (and its units)"
done
for folder in "with blank" "é-accent"; do
  refuse "member folder $folder" "the BBS folder .* ASCII letters, digits and /\._\+- .*choose one such as" \
    "$folder" init --role member --address 1:234/11 --name X --sysop X --listen "127.0.0.1:${ports[3]}" \
    --hub 1:234/5 --hub-host "127.0.0.1:${PORT[hub]}" --password x-1
  [ ! -e "$W/$folder" ] || fail "init of \"$folder\" wrote something"
done
for address in 4096:1/1 9203:1/1 1:234/12.3; do
  refuse "add-member --address $address" "(give a zone of 1 to 4095|give a node's address)" \
    hub add-member --address "$address" --name X --host 127.0.0.1:1 --password x-1
  refuse "init --address $address" "(give a zone of 1 to 4095|give a node's address)" \
    zoned init --role member --address "$address" --name X --sysop X --listen "127.0.0.1:${ports[3]}" \
    --hub 1:234/5 --hub-host "127.0.0.1:${PORT[hub]}" --password x-1
done

# ---------------------------------------------------------------- node lists by hand
expect 0 hub remove-member --address 1:234/10
expect 0 hub remove-member --address 2:345/6
expect 0 hub remove-member --address 4095:1/1
cp "$W/hub/module/TLM-NODE.LST" "$W/good.lst"
entries() { tr -d '\r' <"$W/good.lst"; }   # the list's lines, without their ends
# The same entries with other line ends or trailing blanks: the compiler
# reads them alike, and so does the kit.
for form in lf cr blanks; do
  case $form in
    lf) entries >"$W/hub/module/TLM-NODE.LST" ;;
    cr) entries | tr '\n' '\r' >"$W/hub/module/TLM-NODE.LST" ;;
    blanks) entries | sed 's/$/   \r/' >"$W/hub/module/TLM-NODE.LST" ;;
  esac
  round hub alpha beta
  works "node list with line ends $form"
done
cp "$W/good.lst" "$W/hub/module/TLM-NODE.LST"
# Entries the compiler would turn into another address, or none: refused
# by check, add-member and cycle alike; the named remedy mends it.
for line in "1:234/x" " 1:234/13" "1:234/13.5" "01:234/13" "4096:1/1"; do
  printf '%s\r\nHand BBS\r\n' "$line" >>"$W/hub/module/TLM-NODE.LST"
  refuse "node list entry \"$line\", cycle" "entry 3 of the node list, \"$line\".*nothing was done" hub cycle
  kit hub check
  if [ "$RC" != 1 ] || ! output hub | grep -F "entry 3 of the node list, \"$line\"" >/dev/null; then
    fail "check did not name \"$line\""
  fi
  refuse "node list entry \"$line\", add-member" "^not added: entry 3 of the node list" \
    hub add-member --address 1:234/14 --name X --host 127.0.0.1:1 --password x-1
  remedy hub
  cmp -s "$W/hub/module/TLM-NODE.LST" "$W/good.lst" || fail "the remedy for \"$line\" left another node list"
done
round hub alpha beta
works "the node list mended by the remedies named"
# A member listed twice: each cycle would send it two packets.
{ cat "$W/good.lst"; head -n 2 "$W/good.lst"; } >"$W/hub/module/TLM-NODE.LST"
grep -c "1:234/6" "$W/hub/module/TLM-NODE.LST" | grep -qx 2 || fail "the doubled list does not hold 1:234/6 twice"
refuse "node list with 1:234/6 twice, cycle" "entries 1 and 3 of the node list are both 1:234/6" hub cycle
remedy hub
expect 0 hub add-member --address 1:234/6 --name "Alpha BBS" --host "127.0.0.1:${PORT[alpha]}" \
  --password-file "$W/alpha.pw"
round hub alpha beta
works "a member listed twice, removed and added again as the line said"
cp "$W/hub/module/TLM-NODE.LST" "$W/good.lst"
# The entries in another order than the compiled list the module sends to.
{ tail -n 2 "$W/good.lst"; head -n 2 "$W/good.lst"; } >"$W/hub/module/TLM-NODE.LST"
refuse "node list reordered by hand, cycle" "TLM-NODE.DAT, which the module sends to, is not what .* compiles to" hub cycle
cp "$W/good.lst" "$W/hub/module/TLM-NODE.LST"
# Lines that are no pairs: a blank line, an odd count.
for form in "a blank entry" "an odd count of lines"; do
  case $form in
    an*) { cat "$W/good.lst"; printf '\r\n'; } >"$W/hub/module/TLM-NODE.LST" ;;
    *) { printf '\r\n\r\n'; cat "$W/good.lst"; } >"$W/hub/module/TLM-NODE.LST" ;;
  esac
  refuse "node list with $form, cycle" "(entry 1 of the node list|cannot be read).*nothing was done" hub cycle
  cp "$W/good.lst" "$W/hub/module/TLM-NODE.LST"
done
round hub alpha beta
works "the node list put back"
# Every line a refusal printed is one of the guide's troubleshooting tables.
python3 "$HERE/guide_lines.py" "$HERE/../../docs/sysop-guide.md" <"$W/refused.lines" ||
  fail "the guide's troubleshooting tables lack the lines above"
log "every combination works or is refused with its line, as the guide's tables have it"
