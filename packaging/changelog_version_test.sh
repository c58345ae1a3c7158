#!/usr/bin/env bash
# The version has one source, packaging/changelog's newest entry: the
# build's reading of it (packaging/changelog_version.cmake) must give what
# dpkg reads there, for the real changelog and for entries of each form,
# and the programs built must say that version.
#
#   packaging/changelog_version_test.sh PROGRAM...   (each PROGRAM --version)
#
# Exit 0 when all holds, 1 with a "FAIL:" line otherwise; 77 (skipped)
# without dpkg-parsechangelog (dpkg-dev).
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v dpkg-parsechangelog >/dev/null || { echo "no dpkg-parsechangelog (dpkg-dev)"; exit 77; }
W=$(mktemp -d /tmp/tlm-changelog.XXXXXX)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

ours() {   # changelog file: prints "VERSION NUMBERS", or "refused"
  cmake -DCHANGELOG="$1" -P "$source_dir/packaging/changelog_version.cmake" 2>&1 || echo refused
}
entry() {   # version, distribution: one whole entry as dch writes it
  printf 'tlm-ibbs (%s) %s; urgency=medium\n\n  * A change.\n\n -- A Sysop <sysop@example.org>  Sun, 03 Jan 2027 12:00:00 +0000\n' "$1" "$2"
}

# The real changelog.
read -r version numbers <<<"$(ours "$source_dir/packaging/changelog" | tail -1)"
[ "$version" != refused ] || fail "packaging/changelog_version.cmake refuses packaging/changelog"
dpkg_version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
[ "$version" = "$dpkg_version" ] ||
  fail "the build reads version $version from packaging/changelog, dpkg reads $dpkg_version"
for program in "$@"; do
  said=$("$program" --version)
  [ "$said" = "$(basename "$program") $numbers" ] ||
    fail "$program --version says \"$said\", the changelog's newest entry is $version"
done

# Entries of each form: read as dpkg reads them, or refused.
#   version      distribution  what the build takes
cases='
3.0.1        unstable      3.0.1 3.0.1
3.0.1-2      unstable      3.0.1-2 3.0.1
10.20.30     bookworm      10.20.30 10.20.30
3.1.0~rc1    unstable      refused
3.1          unstable      refused
1:3.0.2      unstable      refused
'
while read -r given distribution expected; do
  [ -n "$given" ] || continue
  entry "$given" "$distribution" >"$W/changelog"
  got=$(ours "$W/changelog" | tail -1)
  [ "$got" = "$expected" ] || fail "entry ($given) $distribution: the build takes \"$got\", expected \"$expected\""
  if [ "$got" != refused ]; then
    [ "${got%% *}" = "$(dpkg-parsechangelog -l "$W/changelog" -S Version)" ] ||
      fail "entry ($given): the build reads ${got%% *}, dpkg reads $(dpkg-parsechangelog -l "$W/changelog" -S Version)"
  fi
done <<<"$cases"
echo "PASS: version $version from packaging/changelog"
