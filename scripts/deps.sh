#!/usr/bin/env bash
# Installs, with apt-get, what a fresh Debian machine lacks to build and test
# the project: the compiler and CMake, GoogleTest, python3 (demo and
# benchmark), tmux (the terminal test), crashmail and binkd (the league over
# real FidoNet software), clang with its sanitizer runtime (fuzzing),
# clang-format, clang-tidy, shellcheck and pyflakes3 (CI checks the layout
# and the checks of the C++ files and lints the scripts), logrotate (the kit's logrotate file
# checked with logrotate itself), dpkg-dev,
# lintian, groff and file (the Debian package and its test), chromium
# (the standings page checked in a real browser), and iproute2, nftables,
# vde2 and faketime (the league across a simulated internet: network
# namespaces, partitions, links with delay and loss, a wrong clock).
# Does nothing when everything is there; needs root otherwise.
set -euo pipefail

packages=(g++ cmake make libgtest-dev python3 tmux crashmail binkd clang libclang-rt-14-dev clang-format clang-tidy
          shellcheck pyflakes3 logrotate dpkg-dev lintian groff file chromium iproute2 nftables vde2 faketime)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
