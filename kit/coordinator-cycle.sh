#!/bin/sh
# The co-ordinator files the members' packets, ranks the league and sends
# the top-ten to every member. Its binkd runs as a server all the time, so
# the members' packets arrive in inbound/. Run it from a nightly event:
#   coordinator-cycle.sh /bbs/tolm
set -eu
BBS=${1:?usage: coordinator-cycle.sh BBS-FOLDER}

crashmail TOSS SETTINGS "$BBS/fido/crashmail.prefs"
cd "$BBS/module"
# -IBBSIN first, so the members' latest scores are in the result.
TLM-IBBS -IBBSIN
TLM-IBBS -IBBSOUT
crashmail SCAN SETTINGS "$BBS/fido/crashmail.prefs"
if ! ls "$BBS"/netmail/*.msg >/dev/null 2>&1; then
  rm -f "$BBS"/data/TM*
fi
binkd -p "$BBS/fido/binkd.cfg"
