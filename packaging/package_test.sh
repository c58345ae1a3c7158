#!/usr/bin/env bash
# The Debian package as a sysop gets it: `cmake --workflow --preset package`
# builds it; then its name, control fields and file list are checked,
# lintian must find nothing, and the programs unpacked from it into a
# scratch root (dpkg-deb -x) run a whole league cycle by themselves: a
# co-ordinator and a member set up through -SETUP, the member's scores sent,
# filed, ranked and sent back, with this script carrying the mail. Every
# manual page in the package must render without a warning, and
# `cmake --install` into a scratch prefix must install the same files.
#
#   packaging/package_test.sh        (from anywhere; KEEP=1 keeps the scratch)
#
# Exit 0 when all holds, 1 with a "FAIL:" line otherwise.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$source_dir"

W=$(mktemp -d /tmp/tlm-package.XXXXXX)
cleanup() {
  if [ "${KEEP:-0}" = 1 ]; then echo "kept: $W"; else rm -rf "$W"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "package test: $*"; }

# Lintian tags that may stand, each with its reason in the README's
# "Installing from the package" section. None today.
lintian_allowed=()

# ---------------------------------------------------------------- build
step "cmake --workflow --preset package"
rm -f build-release/tlm-ibbs_*.deb
cmake --workflow --preset package >"$W/package.log" 2>&1 || {
  tail -30 "$W/package.log"
  fail "the package workflow failed"
}
debs=(build-release/tlm-ibbs_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one build-release/tlm-ibbs_*.deb, found: ${debs[*]}"
deb=${debs[0]}

# ---------------------------------------------------------------- name and control fields
version=$(sed -n 's/^project(tlm_ibbs VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
arch=$(dpkg --print-architecture)
[ "$deb" = "build-release/tlm-ibbs_${version}_${arch}.deb" ] ||
  fail "$deb is not named tlm-ibbs_${version}_${arch}.deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tlm-ibbs ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
field Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer: $(field Maintainer)"
field Depends | grep -q 'libc6 (>= ' || fail "Depends has no libc6 from dpkg-shlibdeps: $(field Depends)"
[ "$(field Recommends)" = "crashmail, binkd" ] || fail "Recommends: $(field Recommends)"
step "$(basename "$deb"): Depends: $(field Depends)"

# ---------------------------------------------------------------- file list
# Every program in usr/bin with its page in section 1, the kit with its
# templates in usr/share/tlm-ibbs, every other page of man/ compressed in
# its section, the README, changelog and copyright; nothing else and
# nothing outside /usr.
programs=(TLM-IBBS DIRLIST GAMEUPG CFGUPG)
grep -q '^add_executable(TLM-SCORES ' tools/CMakeLists.txt && programs+=(TLM-SCORES)
[ -f kit/tlm-kit ] && programs+=(tlm-kit)
for program in "${programs[@]}"; do
  [ -e "man/$program.1" ] || fail "no manual page man/$program.1 for $program"
done
{
  for program in "${programs[@]}"; do echo "./usr/bin/$program"; done
  for page in man/*.[1-8]; do
    name=$(basename "$page")
    case " ${programs[*]} " in
      *" ${name%.1} "*) ;;
      *) [[ $name == *.1 ]] && continue ;;
    esac
    echo "./usr/share/man/man${name##*.}/$name.gz"
  done
  if [ -f kit/tlm-kit ]; then
    for template in kit/*.in kit/*.service kit/*.timer; do
      [ -e "$template" ] && echo "./usr/share/tlm-ibbs/$(basename "$template")"
    done
  fi
  for doc in README.md changelog.gz copyright; do echo "./usr/share/doc/tlm-ibbs/$doc"; done
} | sort >"$W/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort >"$W/files"
diff -u "$W/expected" "$W/files" >"$W/files.diff" || {
  cat "$W/files.diff"
  fail "the package's file list differs from the expected one (- expected, + in the package)"
}
if [ -f kit/tlm-kit ]; then
  field Depends | grep -Eq '(^|, )python3(,|$| )' || fail "Depends lacks python3 for tlm-kit: $(field Depends)"
fi

# ---------------------------------------------------------------- lintian
step "lintian"
suppress=()
[ ${#lintian_allowed[@]} -gt 0 ] && suppress=(--suppress-tags "$(IFS=,; echo "${lintian_allowed[*]}")")
lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$W/lintian.out" 2>&1 || {
  cat "$W/lintian.out"
  fail "lintian reports errors or warnings"
}
grep -E '^[EW]: ' "$W/lintian.out" && fail "lintian reports errors or warnings"

# ---------------------------------------------------------------- unpacked
root="$W/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
for program in "${programs[@]}"; do
  [ "$program" = tlm-kit ] && continue
  file -b "$bin/$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$bin/$program")"
done

# Every page renders with no warning.
for page in "$root"/usr/share/man/man*/*.gz; do
  zcat "$page" | groff -man -ww -z -Tutf8 >"$W/groff.out" 2>&1 || fail "groff failed on ${page#"$root"}"
  [ ! -s "$W/groff.out" ] || { cat "$W/groff.out"; fail "${page#"$root"} renders with warnings"; }
done
step "$(ls "$root"/usr/share/man/man*/*.gz | wc -l) manual pages render without a warning"

# ---------------------------------------------------------------- a league cycle with the unpacked programs
# Only the unpacked programs are on PATH, and TLM-IBBS finds DIRLIST beside
# itself.
run() {   # folder, then the program and its arguments; standard input passes on
  local folder=$1
  shift
  (cd "$folder" && env PATH="$bin" "$@")
}
league="$W/league"
make_bbs() {
  mkdir -p "$league/$1"/{module,game,data,netmail,inbound,logs}
}
setup_bbs() {   # name address coordinator(yes|no)
  local d="$league/$1" keys="C"
  keys+="A$2"$'\r'"B1:234/5"$'\r'
  keys+="C$d/game"$'\r'"D$d/module"$'\r'"E$d/data"$'\r'"F$d/netmail"$'\r'
  keys+="G$d/inbound"$'\r'"H$d/logs"$'\r'"IJ"
  [ "$3" = yes ] && keys+="K"
  keys+="LSysop of $1"$'\r'"M${1^} BBS"$'\r'"Q"
  [ "$3" = yes ] && keys+="N "
  keys+="Q"
  printf '%s' "$keys" | run "$d/module" TLM-IBBS -SETUP >"$d/setup.out" 2>&1 ||
    fail "$1: TLM-IBBS -SETUP exited $?"
}
write_export() {   # game folder, best score
  python3 - "$1" "$2" <<'PY'
import struct, sys
game, base = sys.argv[1], int(sys.argv[2])
with open(game + "/TOLM.IBT", "wb") as f:
    for i in range(10):
        score = base - i * 10
        f.write(b"G%09d" % score + b"TOLM v1.5.0".ljust(25)
                + (b"Player %d" % score).ljust(35) + struct.pack("<i", score))
with open(game + "/TOLM.PLK", "wb") as f:
    f.write(b"TOLM.PLK  ")
PY
}
# Moves the packets and messages written by one BBS to another's inbound,
# as the mail programs would, after checking that each message names its
# packet.
carry() {   # from to
  local from="$league/$1" to="$league/$2" packet message
  for packet in "$from"/data/TM*; do
    [ -e "$packet" ] || fail "$1 wrote no packet"
    grep -aq "$packet" "$from"/netmail/*.msg || fail "no message of $1 names $packet"
    mv "$packet" "$to/inbound/"
  done
  rm -f "$from"/netmail/*.msg
}

step "a league cycle with the unpacked TLM-IBBS and DIRLIST"
make_bbs hub
make_bbs alpha
printf '1:234/6\r\nAlpha BBS\r\n' >"$league/hub/module/TLM-NODE.LST"
setup_bbs hub 1:234/5 yes
setup_bbs alpha 1:234/6 no
grep -q " 1 Entries Processed" "$league/hub/setup.out" || fail "the hub did not compile its node list"

write_export "$league/alpha/game" 5000
run "$league/alpha/module" TLM-IBBS -IBBSOUT >"$W/alpha-out" 2>&1 || fail "alpha: -IBBSOUT exited $?"
[ ! -e "$league/alpha/game/TOLM.PLK" ] || fail "alpha: the send flag was not cleared"
carry alpha hub

write_export "$league/hub/game" 6000
run "$league/hub/module" TLM-IBBS -IBBSIN >"$W/hub-in" 2>&1 || fail "hub: -IBBSIN exited $?"
[ -z "$(ls "$league/hub/inbound")" ] || fail "hub: a packet was left unfiled"
run "$league/hub/module" TLM-IBBS -IBBSOUT >"$W/hub-out" 2>&1 || fail "hub: -IBBSOUT exited $?"
carry hub alpha

run "$league/alpha/module" TLM-IBBS -IBBSIN >"$W/alpha-in" 2>&1 || fail "alpha: -IBBSIN exited $?"
cmp -s "$league/alpha/game/TOP-IBBS.DAT" "$league/hub/game/TOP-IBBS.DAT" ||
  fail "alpha's TOP-IBBS.DAT is not the hub's"
python3 - "$league/alpha/game/TOP-IBBS.DAT" <<'PY' || fail "the top-ten is wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 11 * 74, len(data)
scores = [struct.unpack("<i", data[n * 74 + 70:n * 74 + 74])[0] for n in range(11)]
want = sorted([b - i * 10 for b in (5000, 6000) for i in range(10)], reverse=True)[:10]
assert scores[:10] == want, scores
assert scores[10] == 6000 and data[10 * 74 + 10:10 * 74 + 35].rstrip() == b"Hub BBS", data[740:]
PY
grep -q "Starting IBBS in INBOUND Mode" "$league/alpha/logs/TLM-IBBS.LOG" || fail "alpha's activity log lacks its inbound run"

# The converters, once each, on files of the old layouts.
step "GAMEUPG and CFGUPG from the package"
mkdir "$W/upgrade"
head -c 88 /dev/zero >"$W/upgrade/TOLM.GBL"
head -c 118 /dev/zero >"$W/upgrade/TOLM.DAT"
printf '%-510s' "1:234/56" >"$W/upgrade/TLM-IBBS.CFG"
run "$W/upgrade" GAMEUPG >"$W/gameupg.out" 2>&1 || fail "GAMEUPG exited $?"
run "$W/upgrade" CFGUPG >"$W/cfgupg.out" 2>&1 || fail "CFGUPG exited $?"
[ "$(stat -c %s "$W/upgrade/TOLM.GBL")-$(stat -c %s "$W/upgrade/TOLM.DAT")" = 92-176 ] ||
  fail "GAMEUPG did not convert both files"
[ "$(dd if="$W/upgrade/TLM-IBBS.CFG" bs=1 skip=510 count=6 2>/dev/null)" = 821151 ] ||
  fail "CFGUPG did not derive the Node ID"

# ---------------------------------------------------------------- cmake --install
step "cmake --install into a scratch prefix"
cmake --install build-release --prefix "$W/prefix" >"$W/install.log" 2>&1 || {
  cat "$W/install.log"
  fail "cmake --install failed"
}
(cd "$W/prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$W/installed"
diff -u "$W/files" "$W/installed" || fail "cmake --install installs other files than the package holds"

step "PASS: $(basename "$deb") installs, passes lintian and runs a league cycle"
