#!/bin/sh
# A member BBS hands the league's top-ten to its game. Run it after mail
# has come in (binkd runs as a server, or `binkd -p -P <hub>` fetches it):
#   member-receive.sh /bbs/tolm
set -eu
BBS=${1:?usage: member-receive.sh BBS-FOLDER}

# The netmail packets beside the league's packet files carry no text; TOSS
# removes them, and leaves the TM* packet files for the module.
crashmail TOSS SETTINGS "$BBS/fido/crashmail.prefs"
cd "$BBS/module"
TLM-IBBS -IBBSIN
