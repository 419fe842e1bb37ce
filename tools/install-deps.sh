#!/usr/bin/env bash
# Installs the Debian packages vok needs to build and test, when missing.
set -euo pipefail

packages=(cmake make g++ pkg-config libncurses-dev libunistring-dev libgtest-dev
          gettext tmux python3 bash zsh)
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
