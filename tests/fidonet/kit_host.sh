#!/usr/bin/env bash
# The kit on a host shared with other users, on a co-ordinator and a member
# with real crashmail and binkd on loopback. One case a run:
#
#   kit_host.sh BIN-DIR CASE [KIT]   (KIT defaults to BIN-DIR/tlm-kit)
#
#   paths    log/tlm-kit.log, log/screens.log, log/TLM-IBBS.LOG (the
#            module's), log/binkd.log and
#            fido/refused made symlinks to a file or folder outside: no
#            command changes what they point at (the mail programs are not
#            run with a symlinked log of theirs), each is named by check;
#            as root, a log/ other users can write is refused with the
#            chmod that mends it
#   secrets  a user other than the sysop opening each new fido/binkd.cfg*
#            the moment it is made (open_watcher.c), throughout 100
#            rewrites by add-member and remove-member, never reads a
#            password (as root only)
#   values   -md and -x as password, -nr:1 and -x.example:24554 as host are
#            refused, binkd.cfg untouched; a node line an earlier kit wrote
#            with the password -md (binkd: no password) and one binkd
#            refuses are named by check, and status shows no password
#
# Exit 0 when the case holds, 77 when skipped, 1 with a "FAIL:" line.
BIN=$(cd "${1:?usage: kit_host.sh BIN-DIR CASE [KIT]}" && pwd)
CASE=${2:?usage: kit_host.sh BIN-DIR CASE [KIT]}
KIT=$(realpath "${3:-${TLM_KIT:-$BIN/tlm-kit}}")
HERE=$(cd "$(dirname "$0")" && pwd)
if [ "$CASE" = secrets ] && [ "$(id -u)" != 0 ]; then
  echo "the secrets case reads as another user, which needs root: skipped"
  exit 77
fi
if [ "$CASE" = secrets ] && ! command -v "${CC:-cc}" >/dev/null; then
  echo "no C compiler (${CC:-cc}) for the watcher: skipped"
  exit 77
fi
# shellcheck source=league_lib.sh
. "$HERE/league_lib.sh"

# The file and folder outside the BBSes that the symlinks point at.
outside() {
  mkdir -p "$W/outside/folder"
  printf "root's own\n" >"$W/outside/file"
  chmod 640 "$W/outside/file"
}
untouched() {   # untouched WHAT: the file and the folder outside as made
  [ "$(cat "$W/outside/file")" = "root's own" ] && [ "$(stat -c %a "$W/outside/file")" = 640 ] ||
    fail "$1: the symlink's target changed: mode $(stat -c %a "$W/outside/file"), $(head -c 300 "$W/outside/file")"
  [ -z "$(ls -A "$W/outside/folder")" ] || fail "$1: files went into the folder outside: $(ls "$W/outside/folder")"
}
planted() {   # planted NAME PATH: PATH in BBS NAME made a symlink outside
  rm -rf "${W:?}/$1/$2"
  ln -s "$3" "$W/$1/$2"
}
named_by_check() {   # named_by_check NAME PATH
  kit "$1" check
  [ "$RC" = 1 ] || fail "check of $1 exited $RC with $2 a symlink"
  said "$1" "^$2 is a symlink \\(to $W/outside/[a-z]+\\): the kit never follows" ||
    fail "check of $1 did not name the symlink $2: $(cat "$W/$1.out")"
}

case_paths() {
  league_start hub alpha
  whole_round
  outside
  # The kit's own log, written by every command; the module's screens,
  # appended after each run of it; the module's own log.
  local file
  for file in log/tlm-kit.log log/screens.log log/TLM-IBBS.LOG; do
    planted alpha "$file" "$W/outside/file"
    expect 0 alpha fake-game "Planted:${#file}"
    kit alpha send
    untouched "fake-game and send with $file a symlink"
    named_by_check alpha "$file"
    rm "$W/alpha/$file"
  done
  # binkd's log, which upgrade keeps private. Its server is stopped first:
  # binkd itself would append to it.
  stop_server alpha
  planted alpha log/binkd.log "$W/outside/file"
  expect 0 alpha fake-game "Planted:6"
  kit alpha send
  [ "$RC" = 1 ] && said alpha "log/binkd.log is a symlink \\(to $W/outside/file\\): the programs the kit runs would write \\(or run\\) where it points, so none is run" ||
    fail "send with log/binkd.log a symlink ran binkd (exit $RC): $(cat "$W/alpha.err")"
  untouched "send with log/binkd.log a symlink"
  kit alpha upgrade
  [ "$RC" = 1 ] || fail "upgrade with log/binkd.log a symlink exited $RC, not 1"
  said alpha "log/binkd.log is a symlink, never followed" ||
    fail "upgrade did not name the symlink: $(cat "$W/alpha.err")"
  untouched "upgrade with log/binkd.log a symlink"
  named_by_check alpha log/binkd.log
  rm "$W/alpha/log/binkd.log"
  expect 0 alpha upgrade
  serve alpha
  log "the member's symlinked logs are never followed and named by check"

  # Where cycle moves a file crashmail cannot toss.
  planted hub fido/refused "$W/outside/folder"
  printf 'not a mail packet' >"$W/hub/inbound/0badf00d.pkt"
  kit hub cycle
  [ "$RC" = 1 ] || fail "cycle with fido/refused a symlink exited $RC, not 1"
  said hub "fido/refused is a symlink, never followed" ||
    fail "cycle did not name the symlink: $(cat "$W/hub.err")"
  untouched "cycle with fido/refused a symlink"
  # crashmail marks it .bad; it stays in the inbound.
  ls "$W/hub/inbound/0badf00d.pkt"* >/dev/null 2>&1 || fail "the refused file left the inbound"
  named_by_check hub fido/refused
  rm "$W/hub/fido/refused"
  kit hub cycle
  ls "$W/hub/fido/refused/0badf00d.pkt"* >/dev/null 2>&1 ||
    fail "the file was not refused once the folder was mended: $(ls "$W/hub/inbound")"
  rm -f "$W/hub/fido/refused/"*
  log "a symlinked fido/refused is never followed and named by check"

  if [ "$(id -u)" = 0 ]; then
    chmod 775 "$W/alpha/log"
    kit alpha send
    [ "$RC" = 1 ] || fail "send as root with log/ mode 775 exited $RC, not 1"
    said alpha "^tlm-kit: refused to run as root: $W/alpha/log is mode 775, owner root: .*; mend it: chmod go-w $W/alpha/log\$" ||
      fail "send did not refuse the shared log/: $(cat "$W/alpha.err")"
    chmod go-w "$W/alpha/log"
    log "as root, a log/ others can write is refused with its chmod"
  fi
  whole_round
  log "PASS: paths"
}

case_secrets() {
  league_start hub alpha
  stop_server hub
  # The folders as init made them, the scratch folder open to others.
  chmod 755 "$W"
  printf 'pw-watched-%s\n' "$RANDOM" >"$W/watched.pw"
  local leak=$W/leak stop=$W/stop
  "${CC:-cc}" -O1 -o "$W/open_watcher" "$HERE/open_watcher.c" || fail "open_watcher.c did not compile"
  # As nobody: each new file of fido/ named binkd.cfg*, opened as soon as
  # it is made.
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$W/open_watcher" "$W/hub/fido" binkd.cfg pw- "$stop" >"$leak" &
  local watcher=$!
  for _ in $(seq 50); do
    expect 0 hub add-member --address 1:234/9 --name "Watched BBS" --host 127.0.0.1:1 --password-file "$W/watched.pw"
    expect 0 hub remove-member --address 1:234/9
  done
  touch "$stop"
  wait "$watcher"
  [ ! -s "$leak" ] || fail "another user read a password: $(head -3 "$leak")"
  [ "$(stat -c %a "$W/hub/fido/binkd.cfg")" = 600 ] || fail "binkd.cfg is mode $(stat -c %a "$W/hub/fido/binkd.cfg")"
  log "PASS: secrets: no password read by another user in 100 rewrites"
}

case_values() {
  league_start hub alpha
  whole_round
  local cfg
  cfg=$(cat "$W/hub/fido/binkd.cfg")
  printf -- '-md\n' >"$W/md.pw"
  local option value
  while read -r option value; do
    if [ "$option" = --host ]; then
      kit hub add-member --address 1:234/9 --name "Late BBS" --host "$value" --password-file "$W/alpha.pw"
    else
      kit hub add-member --address 1:234/9 --name "Late BBS" --host 127.0.0.1:1 "$option" "$value"
    fi
    [ "$RC" = 1 ] || fail "add-member $option $value exited $RC, not 1"
    [ "$(wc -l <"$W/hub.err")" = 1 ] && said hub 'starts with "-"|binkd reads' ||
      fail "add-member $option $value was not refused in one line: $(cat "$W/hub.err")"
    [ "$(cat "$W/hub/fido/binkd.cfg")" = "$cfg" ] || fail "add-member $option $value changed binkd.cfg"
  done <<EOT
--password -md
--password -x
--password-file $W/md.pw
--host -nr:1
--host -x.example:24554
EOT
  log "-md and -x as password, -nr:1 and -x.example:24554 as host are refused"

  # Lines an earlier kit wrote: binkd reads the first without a password,
  # and refuses the whole file for the second.
  printf 'node 1:234/8@fidonet 127.0.0.1:1 -md\n' >>"$W/hub/fido/binkd.cfg"
  "$BINKD" -d "$W/hub/fido/binkd.cfg" 2>&1 | grep -E '^ *1:234/8@fidonet +127\.0\.0\.1:1 +-,' >/dev/null ||
    fail "binkd reads the node line otherwise than as no password: $("$BINKD" -d "$W/hub/fido/binkd.cfg" 2>&1 | grep 1:234/8)"
  kit hub check
  [ "$RC" = 1 ] && said hub 'the node line of 1:234/8 \(fido/binkd.cfg line [0-9]+\) has no password: binkd reads "-md" as an option' ||
    fail "check did not name the node line without a password: $(cat "$W/hub.out")"
  printf 'node 1:234/9@fidonet -x.example:24554 link-secret\n' >>"$W/hub/fido/binkd.cfg"
  kit hub check
  said hub 'the node line of 1:234/9 .* holds "-x.example:24554", which binkd reads as an option it does not know' ||
    fail "check did not name the node line binkd refuses: $(cat "$W/hub.out")"
  kit hub status
  said hub "link-secret" && fail "status shows the password: $(cat "$W/hub.out")"
  printf '%s\n' "$cfg" >"$W/hub/fido/binkd.cfg"
  expect 0 hub check
  log "PASS: values"
}

case "$CASE" in
  paths | secrets | values) "case_$CASE" ;;
  *) fail "no case $CASE (paths, secrets, values)" ;;
esac
