#!/usr/bin/env bash
# The main job: builds the programs and runs two nights of a league with
# tlm-kit over crashmail and binkd on 127.0.0.1: a co-ordinator and two
# members, one of them in another zone, each BBS in its own folder under
# one fresh folder in /tmp with its own binkd server. Prints the league's
# top-ten as every member's game has it, the co-ordinator's standings with
# each place's move since the first night, and where each BBS's files,
# logs and standings page are.
# Where crashmail or binkd is missing it says so and runs the league in one
# process instead, with the test's stand-in for the mail programs.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$source_dir"
cmake --preset default >/dev/null
cmake --build build -j2 --target TLM-IBBS DIRLIST TLM-SCORES tlm_kit league_demo >/dev/null

PATH="$PATH:/usr/sbin"
if ! command -v crashmail >/dev/null || ! command -v binkd >/dev/null; then
  echo "crashmail or binkd is not installed (apt-get install crashmail binkd, or"
  echo "scripts/deps.sh): the league runs in one process instead, without mail programs."
  exec build/bin/league_demo
fi

kit=$source_dir/build/bin/tlm-kit
world=$(mktemp -d /tmp/league.XXXXXX)
servers=()
stop_servers() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_servers EXIT

read -r hub_port alpha_port gamma_port < <(python3 scripts/free_ports.py 3)

echo "tlm-kit: a league of three BBSes in $world, carried by crashmail and binkd on 127.0.0.1"
"$kit" init "$world/hub" --role coordinator --address 1:234/5 --name "Hub BBS" \
  --sysop "Hub Sysop" --listen "127.0.0.1:$hub_port" >/dev/null
declare -A address=([alpha]=1:234/6 [gamma]=2:345/6) port=([alpha]=$alpha_port [gamma]=$gamma_port)
for name in alpha gamma; do
  # The session password travels in a file, never on a command line.
  (umask 077 && head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$world/$name.password")
  "$kit" init "$world/$name" --role member --address "${address[$name]}" --name "${name^} BBS" \
    --sysop "${name^} Sysop" --listen "127.0.0.1:${port[$name]}" --hub 1:234/5 \
    --hub-host "127.0.0.1:$hub_port" --password-file "$world/$name.password" >/dev/null
  "$kit" add-member "$world/hub" --address "${address[$name]}" --name "${name^} BBS" \
    --host "127.0.0.1:${port[$name]}" --password-file "$world/$name.password" >/dev/null
  rm "$world/$name.password"
done
for name in hub alpha gamma; do
  "$kit" serve "$world/$name" 2>/dev/null &
  servers+=($!)
done
# The games' exports (check names a missing one).
"$kit" fake-game "$world/alpha" "Ann:5000" "Bob:4963" "Cy:4926" >/dev/null
"$kit" fake-game "$world/gamma" "Gil:7000" "Hal:3000" >/dev/null
"$kit" fake-game "$world/hub" "Hank:6000" "Ida:2500" >/dev/null
for name in hub alpha gamma; do
  for _ in $(seq 200); do
    grep -q "servmgr listen on" "$world/$name/log/binkd.log" 2>/dev/null && break
    sleep 0.05
  done
  "$kit" check "$world/$name" >/dev/null || { "$kit" check "$world/$name"; exit 1; }
done

night() {   # night N: the members send, the hub cycles, the members receive
  local name
  echo "Night $1:"
  for name in alpha gamma; do
    "$kit" send "$world/$name"
    echo "  ${name}: tlm-kit send: exit 0"
  done
  "$kit" cycle "$world/hub" --html-out "$world/hub/league.html"
  echo "  hub: tlm-kit cycle: exit 0"
  for name in alpha gamma; do
    "$kit" receive "$world/$name"
    echo "  ${name}: tlm-kit receive: exit 0"
  done
  for name in alpha gamma; do
    cmp -s "$world/$name/game/TOP-IBBS.DAT" "$world/hub/game/TOP-IBBS.DAT" ||
      { echo "$name's top-ten differs from the hub's"; exit 1; }
  done
}
night 1
# The next night's games: Bob and Ida climb, Dee joins at gamma.
"$kit" fake-game "$world/alpha" "Ann:5000" "Bob:6500" "Cy:4926" >/dev/null
"$kit" fake-game "$world/gamma" "Gil:7000" "Hal:3000" "Dee:5500" >/dev/null
"$kit" fake-game "$world/hub" "Hank:6000" "Ida:5200" >/dev/null
night 2
echo
"$kit" top "$world/alpha"
echo "  (the same at $world/gamma and $world/hub)"
echo
echo "The co-ordinator's standings after the second night (TLM-SCORES --text $world/hub):"
"$source_dir/build/bin/TLM-SCORES" --text "$world/hub" |
  sed -n '/^InterBBS top-ten as the next/,/^All-time high/p'
echo "  (the web page with the season's chart: $world/hub/league.html)"
echo
echo "Where the files are (the hub's; alpha and gamma have the same folders):"
echo "  $world/hub/module/    TLM-IBBS, TLM-IBBS.CFG; the co-ordinator's alone: TLM-NODE.LST, TLM-NODE.DAT, the league database TLM-IBBS.DAT and the season's history TLM-HIST.DAT"
echo "  $world/hub/game/      TOLM.IBT (the game's export), TOP-IBBS.DAT (the league's top-ten)"
echo "  $world/hub/fido/      crashmail.prefs, binkd.cfg (mode 600)"
echo "  $world/hub/log/       TLM-IBBS.LOG, crashmail.log, binkd.log, tlm-kit.log, screens.log"
echo "Look around, then remove the folder: rm -r $world"
