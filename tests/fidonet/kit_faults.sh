#!/usr/bin/env bash
# What the kit does with what a killed mail program or a full disk leaves
# behind, on a league of a co-ordinator and two members with real crashmail
# and binkd on loopback. One case a run:
#
#   kit_faults.sh BIN-DIR CASE [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
#   busy   busy flags in the outbound: one whose binkd is gone is removed
#          and the round delivers; a live one is named with its age and the
#          run waits (75) without losing the packet, receive never exits 0
#          while mail waits at the hub; one busy for over an hour is a
#          problem (1) in send, cycle and check
#   lock   crashmail's lock fido/crashmail.prefs.busy left by a killed
#          crashmail: named at once and removed, no run waits it out; one
#          a crashmail started by hand holds (its settings path relative,
#          or through a symlink) is kept; a send through that symlink
#          delivers without a false full disk
#   stats  a half-written fido/crashmail.stats: named with its remedy or
#          set aside, nothing lost once the remedy is followed
#   disk   the co-ordinator's folder on a small file system with a few
#          pages free: no cycle exits 0 unless every member has the result,
#          a copy left in fido/attach without a flow file is named by cycle
#          and check, and once space is freed the next cycle delivers (as
#          root only, else skipped)
#   toss   a netmail packet binkd's server finishes receiving while crashmail
#          tosses (put into the inbound right after TOSS looked): filed by
#          the next toss, never refused
#   together  two commands of one BBS at once: 20 pairs of add-member end
#          with both members whole (or one told to try again, 75), and as
#          many pairs of remove-member leave none; a cycle racing a
#          remove-member never fails
#
# Exit 0 when the case holds, 77 when skipped, 1 with a "FAIL:" line.
BIN=$(cd "${1:?usage: kit_faults.sh BIN-DIR CASE [KIT]}" && pwd)
CASE=${2:?usage: kit_faults.sh BIN-DIR CASE [KIT]}
KIT=$(realpath "${3:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"
if [ "$CASE" = disk ] && [ -z "${LEAGUE_NAMESPACE:-}" ]; then
  echo "the disk case mounts a file system in a namespace of its own, which needs root: skipped"
  exit 77
fi

within() {   # within SECONDS CODE NAME COMMAND: exits CODE and in time
  local limit=$1 start
  shift
  start=$(date +%s)
  expect "$@"
  [ $(($(date +%s) - start)) -le "$limit" ] || fail "tlm-kit $3 of $2 took over $limit s"
}

HUB_FLAG=00ea0005.bsy ALPHA_FLAG=00ea0006.bsy
SLEEPERS=()
stop_sleepers() { local p; for p in "${SLEEPERS[@]}"; do kill "$p" 2>/dev/null; done; SLEEPERS=(); }
CLEANUP_HOOKS+=(stop_sleepers)
live_flag() {   # live_flag FILE [AGE]: a flag held by a live process
  sleep 600 &
  SLEEPERS+=($!)
  echo $! >"$1"
  [ -z "${2:-}" ] || touch -d "$2" "$1"
}

# mended_once NAME FLAG: a dead busy flag of NAME's outbound is gone, and
# one process said so once, the last command (on standard error) or the
# BBS's server (in its log).
mended_once() {
  [ ! -e "$W/$1/outbound/$2" ] || fail "$1 kept the busy flag $2 whose process is gone"
  [ "$(grep -c "removed outbound/$2, .* that process 999999" "$W/$1/log/tlm-kit.log")" = 1 ] ||
    fail "the removed flag $2 was not said once: $(grep "$2" "$W/$1/log/tlm-kit.log")"
  [ "$(cat "$W/$1.out" "$W/$1.err" | grep -c "$2")" -le 1 ] ||
    fail "the last command of $1 named the flag $2 more than once: $(cat "$W/$1.out" "$W/$1.err")"
}

case_busy() {
  league_start hub alpha beta
  whole_round
  # A flag whose binkd is gone: removed, said once, the round delivers.
  # The BBS's own server removes such flags too: whichever comes first.
  echo 999999 >"$W/alpha/outbound/$HUB_FLAG"
  scores
  expect 0 alpha send
  mended_once alpha "$HUB_FLAG"
  expect 0 beta send
  expect 0 hub cycle
  has_newest alpha beta
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  scores
  expect 0 alpha send
  expect 0 beta send
  echo 999999 >"$W/hub/outbound/$ALPHA_FLAG"
  expect 0 hub cycle
  mended_once hub "$ALPHA_FLAG"
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  log "a dead busy flag: removed and named once, the round delivers"

  # A live flag: named with its age, the run waits (75), nothing is lost.
  scores
  live_flag "$W/alpha/outbound/$HUB_FLAG" "5 minutes ago"
  expect 75 alpha send
  said alpha "$HUB_FLAG.*([0-9]+ (s|seconds?|min|minutes?)|[0-9]+:[0-9]{2})" ||
    fail "send did not name the live flag with its age: $(cat "$W/alpha.err")"
  stop_sleepers
  expect 0 alpha send
  expect 0 beta send
  expect 0 hub cycle
  has_newest alpha beta
  # The hub's result waits for alpha while alpha's link to the hub is busy:
  # receive does not say it has fetched.
  live_flag "$W/alpha/outbound/$HUB_FLAG"
  kit alpha receive
  [ "$RC" != 0 ] || fail "receive exited 0 with the link busy and mail waiting at the hub"
  stop_sleepers
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  log "a live busy flag: named with its age, exit 75, delivered once it is gone"

  # Busy for over an hour: a problem for the sysop, which check names.
  # binkd itself takes such a flag for stale ("found old .bsy file"),
  # removes it and calls: a run that so delivered ends 0.
  live_flag "$W/alpha/outbound/$HUB_FLAG" "2 hours ago"
  expect 1 alpha check
  said alpha "$HUB_FLAG" || fail "check did not name the flag busy for hours: $(cat "$W/alpha.out")"
  scores
  expect 0 alpha send
  [ ! -e "$W/alpha/outbound/$HUB_FLAG" ] || fail "binkd did not remove the flag busy for hours"
  live_flag "$W/hub/outbound/$ALPHA_FLAG" "2 hours ago"
  expect 1 hub check
  said hub "$ALPHA_FLAG" || fail "check did not name the flag busy for hours: $(cat "$W/hub.out")"
  expect 0 beta send
  expect 0 hub cycle
  has_newest alpha beta
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  stop_sleepers
  whole_round
  clean
  log "PASS: busy flags"
}

case_lock() {
  league_start hub alpha beta
  whole_round
  local prefs_lock=fido/crashmail.prefs.busy
  touch -d "10 minutes ago" "$W/alpha/$prefs_lock" "$W/hub/$prefs_lock"
  scores
  within 60 0 alpha send
  said alpha "crashmail.prefs.busy" || fail "send did not name the stale lock: $(cat "$W/alpha.out" "$W/alpha.err")"
  [ ! -e "$W/alpha/$prefs_lock" ] || fail "send kept the stale lock"
  expect 0 beta send
  within 60 0 hub cycle
  said hub "crashmail.prefs.busy" || fail "cycle did not name the stale lock: $(cat "$W/hub.err")"
  has_newest alpha beta
  touch "$W/beta/$prefs_lock"
  within 60 0 alpha receive
  within 60 0 beta receive
  said beta "crashmail.prefs.busy" || fail "receive did not name the stale lock: $(cat "$W/beta.err")"
  same_top alpha beta
  touch "$W/alpha/$prefs_lock"
  start=$(date +%s)
  kit alpha check
  [ $(($(date +%s) - start)) -le 60 ] || fail "check waited out a stale lock"
  ! grep -q Traceback "$W/alpha.out" "$W/alpha.err" || fail "check ended in a traceback"
  said alpha "crashmail.prefs.busy" || fail "check did not name the stale lock: $(cat "$W/alpha.out")"
  rm -f "$W/alpha/$prefs_lock"
  # A crashmail started by hand in fido/ with its settings path relative
  # (or through a symlinked BBS path) waits on a lock and is its owner:
  # the lock stays, the run waits (75), nothing is lost.
  ln -s "$W/alpha" "$W/alpha-link"
  local spelling by_hand
  for spelling in crashmail.prefs "$W/alpha-link/fido/crashmail.prefs"; do
    touch "$W/alpha/$prefs_lock"
    (cd "$W/alpha/fido" && exec "$CRASHMAIL" TOSS SETTINGS "$spelling" >/dev/null 2>&1) &
    by_hand=$!
    SLEEPERS+=("$by_hand")
    scores
    expect 75 alpha send
    said alpha "crashmail \(pid $by_hand\) holds its lock fido/crashmail.prefs.busy" ||
      fail "send did not name the by-hand crashmail ($spelling): $(cat "$W/alpha.err")"
    [ -e "$W/alpha/$prefs_lock" ] || fail "send removed the lock of a running crashmail ($spelling)"
    kill "$by_hand"
    wait "$by_hand" 2>/dev/null
    rm -f "$W/alpha/$prefs_lock"
    expect 0 alpha send
  done
  # A send through the symlinked path: crashmail's flow files name the
  # copies by the folder its settings give, which is the same folder.
  scores
  expect 0 alpha-link send
  rm "$W/alpha-link"
  whole_round
  clean
  log "PASS: a stale crashmail lock is named, removed, and no run waits it out; a live one's is kept"
}

remedy() {   # the stats file named with what to do about it
  grep -F crashmail.stats "$W/$1.err" | grep -iE "remove|delete|move|set aside|rename|rm " >/dev/null
}
case_stats() {
  league_start hub alpha beta
  whole_round
  local name
  # What a crashmail killed while writing it leaves: the first bytes of
  # the header (crashmail refuses anything under four).
  for name in alpha hub; do
    [ -s "$W/$name/fido/crashmail.stats" ] || fail "no crashmail.stats on $name"
    truncate -s 2 "$W/$name/fido/crashmail.stats"
  done
  scores
  kit alpha send
  case "$RC" in
    0) ;;
    1) remedy alpha || fail "send did not name the stats file with its remedy: $(cat "$W/alpha.err")"
      # The remedy the kit gives, followed by hand: the stats file goes.
      rm -f "$W/alpha/fido/crashmail.stats"
      expect 0 alpha send ;;
    *) fail "send exited $RC with a half-written stats file: $(cat "$W/alpha.err")" ;;
  esac
  expect 0 beta send
  kit hub cycle
  case "$RC" in
    0) ;;
    1) remedy hub || fail "cycle did not name the stats file with its remedy: $(cat "$W/hub.err")"
      rm -f "$W/hub/fido/crashmail.stats"
      expect 0 hub cycle ;;
    *) fail "cycle exited $RC with a half-written stats file: $(cat "$W/hub.err")" ;;
  esac
  has_newest hub alpha beta
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  whole_round
  clean
  log "PASS: a half-written crashmail.stats is named with its remedy or set aside, nothing lost"
}

case_disk() {
  league_start hub alpha beta
  whole_round
  stop_server hub
  # The co-ordinator's folder moves onto a small file system of its own,
  # at the same path (its settings name it).
  mv "$W/hub" "$W/hub.disk"
  mkdir "$W/hub"
  unmount_hub() {
    [ "${KEEP:-0}" = 1 ] && cp -a "$W/hub" "$W/hub.kept"
    umount -l "$W/hub" 2>/dev/null
  }
  CLEANUP_HOOKS+=(unmount_hub)
  mount -t tmpfs -o "size=$(($(du -sm "$W/hub.disk" | cut -f1) + 16))m,mode=755" kit-faults "$W/hub" ||
    fail "could not mount a tmpfs"
  cp -a "$W/hub.disk/." "$W/hub/" || fail "could not copy the co-ordinator's folder"
  rm -rf "$W/hub.disk"
  serve hub
  whole_round
  local pages free exits=""
  # A few pages free: crashmail's copy, its flow file and the module's own
  # files each need one.
  for pages in 1 2 3 4 5 6 8; do
    scores
    expect 0 alpha send
    expect 0 beta send
    free=$(df -B4096 --output=avail "$W/hub" | tail -1)
    fallocate -l $(((free - pages) * 4096)) "$W/hub/filler" 2>/dev/null ||
      dd if=/dev/zero of="$W/hub/filler" bs=4096 count=$((free - pages)) 2>/dev/null
    kit hub cycle
    exits+=" $pages:$RC"
    local unnamed="" copy
    for copy in "$W"/hub/fido/attach/*; do
      [ -e "$copy" ] || continue
      grep -qsF "${copy##*/}" "$W"/hub/outbound*/*.?lo || unnamed+=" ${copy##*/}"
    done
    case "$RC" in
      0) [ -z "$unnamed" ] || fail "cycle exited 0 with $pages pages free and copies no flow file names:$unnamed"
        [ -z "$(leftovers hub)" ] || fail "cycle exited 0 with $pages pages free and mail left: $(leftovers hub)"
        ;;
      1) for copy in $unnamed; do
          said hub "$copy" || fail "cycle ($pages pages free) did not name the copy $copy: $(cat "$W/hub.err")"
        done
        ;;
      75) [ -z "$unnamed" ] || fail "cycle exited 75 ($pages pages free) with copies no flow file names:$unnamed" ;;
      *) fail "cycle exited $RC with $pages pages free: $(cat "$W/hub.err")" ;;
    esac
    if [ -n "$unnamed" ]; then
      kit hub check
      [ "$RC" = 1 ] || fail "check exited $RC with copies no flow file names:$unnamed"
      for copy in $unnamed; do
        said hub "$copy" || fail "check did not name the copy $copy: $(cat "$W/hub.out")"
      done
    fi
    # Space back, and the copies removed as the kit says: the next cycle
    # delivers to every member.
    rm -f "$W/hub/filler"
    for copy in $unnamed; do rm -f "$W/hub/fido/attach/$copy"; done
    [ "$RC" = 0 ] || kit hub check --remove-orphans
    scores
    expect 0 alpha send
    expect 0 beta send
    expect 0 hub cycle
    has_newest hub alpha beta
    expect 0 alpha receive
    expect 0 beta receive
    same_top alpha beta
  done
  log "cycle's exits by pages free:$exits"
  clean
  log "PASS: a nearly full disk on the co-ordinator never ends in exit 0 with mail unsent"
}

# whole_member ADDRESS yes|no: the member is in the node list, has its
# ROUTE line and its node line, or has none of the three.
whole_member() {
  local list=0 route=0 node=0
  tr -d '\r' <"$W/hub/module/TLM-NODE.LST" | grep -qxF "$1" && list=1
  grep -qF "ROUTE \"$1\" " "$W/hub/fido/crashmail.prefs" && route=1
  grep -qF "node $1@" "$W/hub/fido/binkd.cfg" && node=1
  case "$2$list$route$node" in
    yes111 | no000) ;;
    *) fail "member $1 is half there (list $list, route $route, node $node), wanted $2" ;;
  esac
}
# together NAME CMD-A -- CMD-B: both at once; each exits 0 or 75, a 75 said
# that the other held the BBS (or matched ALSO_WAIT) and is run again (exit
# 0).
together() {
  local name=$1 a=() b=() pa pb ra rb
  shift
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  "$KIT" "${a[0]}" "$W/$name" "${a[@]:1}" >"$W/a.out" 2>"$W/a.err" &
  pa=$!
  "$KIT" "${b[0]}" "$W/$name" "${b[@]:1}" >"$W/b.out" 2>"$W/b.err" &
  pb=$!
  wait "$pa"; ra=$?
  wait "$pb"; rb=$?
  for side in a:$ra b:$rb; do
    case "${side#*:}" in
      0) ;;
      75) grep -qE "works on $W/$name .*one tlm-kit command at a time|${ALSO_WAIT:-^$}" "$W/${side%:*}.err" ||
          fail "a 75 that does not name the command holding the BBS: $(cat "$W/${side%:*}.err")"
        if [ "${side%:*}" = a ]; then expect 0 "$name" "${a[@]}"; else expect 0 "$name" "${b[@]}"; fi ;;
      *) fail "tlm-kit ${side%:*} beside another exited ${side#*:}: $(cat "$W/${side%:*}.err")" ;;
    esac
  done
}

case_together() {
  league_start hub alpha beta
  whole_round
  local i first second
  echo "pw-extra" >"$W/extra.pw"
  for i in $(seq 20); do
    first=1:234/$((100 + 2 * i)) second=1:234/$((101 + 2 * i))
    together hub add-member --address "$first" --name "First $i" --host 127.0.0.1:9 --password-file "$W/extra.pw" \
      -- add-member --address "$second" --name "Second $i" --host 127.0.0.1:9 --password-file "$W/extra.pw"
    whole_member "$first" yes
    whole_member "$second" yes
  done
  log "20 pairs of add-member at once: every member whole"
  for i in $(seq 20); do
    first=1:234/$((100 + 2 * i)) second=1:234/$((101 + 2 * i))
    together hub remove-member --address "$first" -- remove-member --address "$second"
    whole_member "$first" no
    whole_member "$second" no
  done
  whole_member 1:234/6 yes
  whole_member 1:234/7 yes
  log "20 pairs of remove-member at once: none left half there"
  expect 0 hub add-member --address 1:234/99 --name "Brief" --host 127.0.0.1:9 --password-file "$W/extra.pw"
  scores
  expect 0 alpha send
  expect 0 beta send
  # A cycle that comes first calls the member, whose server is down.
  ALSO_WAIT="mail for 1:234/99 waits in the outbound" together hub cycle -- remove-member --address 1:234/99
  whole_member 1:234/99 no
  expect 0 alpha receive
  expect 0 beta receive
  whole_round
  clean
  log "PASS: two commands of one BBS at once lose nothing"
}

case_toss() {
  league_start hub alpha beta
  whole_round
  # binkd's server finishing a netmail packet while crashmail tosses: one
  # of the hub's is taken out of the inbound, and crashmail TOSS puts it
  # back (renamed into place, as binkd does) right after it has looked.
  mkdir -p "$W/bin"
  cat >"$W/bin/crashmail" <<EOF
#!/bin/sh
"$CRASHMAIL" "\$@"
rc=\$?
[ "\$1" != TOSS ] || [ ! -e "$W/held.pkt" ] || mv "$W/held.pkt" "\$(cat "$W/held.name")"
exit \$rc
EOF
  chmod +x "$W/bin/crashmail"
  scores
  expect 0 alpha send
  expect 0 beta send
  local packet
  for packet in "$W"/hub/inbound/*.pkt; do break; done
  [ -e "$packet" ] || fail "no netmail packet waits in the hub's inbound"
  echo "$packet" >"$W/held.name"
  mv "$packet" "$W/held.pkt"
  PATH="$W/bin:$PATH" expect 0 hub cycle
  [ ! -e "$W/held.pkt" ] || fail "crashmail TOSS did not put the packet back"
  # Another member's packet of the same name, size and time (crashmail
  # names packets from the time, binkd keeps the sender's file time) comes
  # in while crashmail tosses the first.
  scores
  expect 0 alpha send
  expect 0 beta send
  for packet in "$W"/hub/inbound/*.pkt; do break; done
  [ -e "$packet" ] || fail "no netmail packet waits in the hub's inbound"
  echo "$packet" >"$W/held.name"
  cp -p "$packet" "$W/held.pkt"
  PATH="$W/bin:$PATH" expect 0 hub cycle
  [ ! -e "$W/held.pkt" ] || fail "crashmail TOSS did not put the packet back"
  [ ! -e "$W/hub/fido/refused" ] || fail "a packet that came in during the toss was refused: $(ls "$W/hub/fido/refused")"
  has_newest hub alpha beta
  expect 0 alpha receive
  expect 0 beta receive
  same_top alpha beta
  expect 0 hub cycle
  [ ! -e "$W/hub/fido/refused" ] || fail "a packet that came in during the toss was refused later"
  whole_round
  clean
  log "PASS: a netmail packet that came in during crashmail TOSS is tossed by the next, never refused"
}

case "$CASE" in
  busy | lock | stats | disk | together | toss) "case_$CASE" ;;
  *) fail "no case $CASE (busy, lock, stats, disk, together, toss)" ;;
esac
