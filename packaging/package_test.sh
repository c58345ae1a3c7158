#!/usr/bin/env bash
# The Debian package as a sysop gets it: `cmake --workflow --preset package`
# builds it; then its name, control fields and file list are checked,
# lintian must find nothing, and the programs unpacked from it into a
# scratch root (dpkg-deb -x) run the kit's league scenario over crashmail
# and binkd by themselves, and the two converters. Every manual page in the
# package must render without a warning, and `cmake --install` into a
# scratch prefix must install the same files.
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

# Lintian tags that may stand, each with its reason in docs/development.md's
# "The Debian package" section. None today.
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
# The version is the changelog's newest entry, as dpkg reads it.
version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ -n "$version" ] || fail "no version in packaging/changelog"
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
# its section, the sysop's guide, changelog and copyright; nothing else and
# nothing outside /usr.
programs=(TLM-IBBS DIRLIST GAMEUPG CFGUPG tlm-kit)
grep -q '^add_executable(TLM-SCORES ' tools/CMakeLists.txt && programs+=(TLM-SCORES)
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
  for template in src/kit/mail/*/*.in; do
    [ -e "$template" ] && echo "./usr/share/tlm-ibbs/$(basename "$template")"
  done
  for doc in sysop-guide.md changelog.gz copyright; do echo "./usr/share/doc/tlm-ibbs/$doc"; done
} | sort >"$W/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort >"$W/files"
diff -u "$W/expected" "$W/files" >"$W/files.diff" || {
  cat "$W/files.diff"
  fail "the package's file list differs from the expected one (- expected, + in the package)"
}
! field Depends | grep -Eq '(^|, )python3' || fail "Depends names python3, which no program needs: $(field Depends)"

# The licence: debian/copyright's machine-readable form, its licence text
# the one LICENSE at the root holds.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tlm-ibbs/copyright)
head -1 <<<"$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the package's copyright is not in the machine-readable format"
grep -qx 'License: Expat' <<<"$copyright" || fail "the package's copyright names no Expat (MIT) licence"
squeeze() { tr -s ' \n.' ' ' | sed 's/^ //; s/ $//'; }
[ "$(sed -n '/^Permission/,$p' LICENSE | squeeze)" = \
  "$(sed -n '/^License: Expat$/,$p' <<<"$copyright" | sed 1d | sed -n '/Permission/,$p' | squeeze)" ] ||
  fail "the package's copyright and LICENSE hold different licence texts"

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
  file -b "$bin/$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$bin/$program")"
done
# Each program says the package's version (without a Debian revision).
for program in TLM-IBBS tlm-kit; do
  [ "$("$bin/$program" --version)" = "$program ${version%%-*}" ] ||
    fail "$program --version says \"$("$bin/$program" --version)\", the package is $version"
done

# Every page renders with no warning, its header naming the package's version.
for page in "$root"/usr/share/man/man*/*.gz; do
  zcat "$page" | head -1 | grep -q "\"tlm-ibbs $version\"" ||
    fail "${page#"$root"} names another version: $(zcat "$page" | head -1)"
  zcat "$page" | groff -man -ww -z -Tutf8 >"$W/groff.out" 2>&1 || fail "groff failed on ${page#"$root"}"
  [ ! -s "$W/groff.out" ] || { cat "$W/groff.out"; fail "${page#"$root"} renders with warnings"; }
done
step "$(ls "$root"/usr/share/man/man*/*.gz | wc -l) manual pages render without a warning"

# ---------------------------------------------------------------- a league with the unpacked programs
# The kit's own scenario over crashmail and binkd on loopback, given the
# unpacked usr/bin: tlm-kit finds its templates in ../share/tlm-ibbs and
# copies the TLM-IBBS and DIRLIST beside it into each BBS.
step "the kit's league scenario with the unpacked tlm-kit, TLM-IBBS and DIRLIST"
code=0
bash tests/fidonet/kit_league.sh "$bin" >"$W/league.out" 2>&1 || code=$?
[ $code = 0 ] || {
  tail -40 "$W/league.out"
  [ $code = 77 ] && fail "crashmail and binkd are needed for the league (scripts/deps.sh installs them)"
  fail "the league with the unpacked programs failed (exit $code)"
}
tail -1 "$W/league.out"

# The units the unpacked kit writes, judged by systemd-analyze and logrotate.
step "the unpacked kit's units"
code=0
bash tests/kit_units.sh "$bin" >"$W/units.out" 2>&1 || code=$?
[ $code = 0 ] || [ $code = 77 ] || {
  cat "$W/units.out"
  fail "the units of the unpacked kit failed (exit $code)"
}
tail -1 "$W/units.out"

run() {   # folder, then the program and its arguments
  local folder=$1
  shift
  (cd "$folder" && env PATH="$bin" "$@")
}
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
node_id=$(run "$W/upgrade" TLM-SCORES --json . | python3 -c 'import json, sys; print(json.load(sys.stdin)["node_id"])') ||
  fail "TLM-SCORES could not read the converted module folder"
[ "$node_id" = 821151 ] || fail "CFGUPG did not derive the Node ID (TLM-SCORES shows ${node_id:-none})"

# ---------------------------------------------------------------- cmake --install
step "cmake --install into a scratch prefix"
cmake --install build-release --prefix "$W/prefix" >"$W/install.log" 2>&1 || {
  cat "$W/install.log"
  fail "cmake --install failed"
}
(cd "$W/prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$W/installed"
diff -u "$W/files" "$W/installed" || fail "cmake --install installs other files than the package holds"

step "PASS: $(basename "$deb") installs, passes lintian and runs a league cycle"
