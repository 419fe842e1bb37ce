#!/usr/bin/env bash
# Installs the Debian packages vok needs, when missing.
#   tools/install-deps.sh           what building and installing vok needs
#   tools/install-deps.sh --test    that, and what the test suite needs too:
#                                   GoogleTest, the shells and tmux that the
#                                   tests drive, Python for the end-to-end
#                                   tests, and wine, whose cmd.exe runs the
#                                   command prompt's go-script, and tree,
#                                   the peer of the tree benchmark, and
#                                   clang with its libFuzzer run time for
#                                   the fuzz targets (tools/fuzz.sh)
set -euo pipefail

packages=(cmake make g++ pkg-config libncurses-dev libunistring-dev gettext bash)
case "${1:-}" in
  --test) packages+=(libgtest-dev tmux python3 zsh wine wine64 tree clang libclang-rt-dev) ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
