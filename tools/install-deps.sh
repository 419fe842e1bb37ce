#!/usr/bin/env bash
# Installs the Debian packages vok needs, when missing.
#   tools/install-deps.sh           what building and installing vok needs
#   tools/install-deps.sh --test    that, and what the test suite needs too:
#                                   GoogleTest, the shells and tmux that the
#                                   tests drive, Python for the end-to-end
#                                   tests, and wine, whose cmd.exe runs the
#                                   command prompt's go-script, and tree,
#                                   the peer of the tree benchmark, clang
#                                   with its libFuzzer run time for the fuzz
#                                   targets (tools/fuzz.sh), and node, which
#                                   runs the PowerShell grammar (from the npm
#                                   registry into .deps/node, which git
#                                   ignores) that reads the PowerShell
#                                   edition's "vokgo.ps1"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(cmake make g++ pkg-config libncurses-dev libunistring-dev gettext bash)
case "${1:-}" in
  --test) packages+=(libgtest-dev tmux python3 zsh wine wine64 tree clang libclang-rt-dev nodejs) ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm; some node builds bring their own.
[ "${1:-}" = --test ] && ! command -v npm >/dev/null 2>&1 && missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || true
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The PowerShell grammar and its WebAssembly runtime, at the versions the
# test was made with; without them that test is skipped.
if [ "${1:-}" = --test ] && command -v npm >/dev/null 2>&1 &&
   [ ! -f "$root/.deps/node/node_modules/tree-sitter-powershell/tree-sitter-powershell.wasm" ]; then
  npm install --prefix "$root/.deps/node" --no-save --no-audit --no-fund --ignore-scripts \
      tree-sitter-powershell@0.26.4 web-tree-sitter@0.27.2 ||
    echo "The PowerShell grammar could not be installed; its test will be skipped."
fi
