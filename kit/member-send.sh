#!/bin/sh
# A member BBS sends the game's new scores to the co-ordinator. Run it from
# the BBS's event (for example after each game session, or nightly):
#   member-send.sh /bbs/tolm
# The folder holds module/ (TLM-IBBS and its files), game/, data/, netmail/,
# inbound/, outbound/ and fido/ (crashmail.prefs, binkd.cfg and their own
# working folders), as the configuration names them.
set -eu
BBS=${1:?usage: member-send.sh BBS-FOLDER}

cd "$BBS/module"
TLM-IBBS -IBBSOUT
crashmail SCAN SETTINGS "$BBS/fido/crashmail.prefs"
# crashmail has copied every exported packet into its own attach folder, and
# deleted the exported messages (kill/sent). A packet whose message is still
# waiting in netmail/ is kept until a later run exports it.
if ! ls "$BBS"/netmail/*.msg >/dev/null 2>&1; then
  rm -f "$BBS"/data/TM*
fi
binkd -p "$BBS/fido/binkd.cfg"
