#!/usr/bin/env bash
# Tries vok without installing it: installs the packages that are missing,
# builds the bash edition in build/ and opens an interactive bash in which
# `vok` is the shell function, so that `vok PATTERN` changes its directory.
#
#   tools/try.sh
#
# The data files (tree file, stack, go-script) go to build/vokhome unless
# VOKHOME is set already; the first `vok PATTERN` scans your home directory.
# Leave the shell with `exit`.
set -euo pipefail
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd -P)
build="$root/build"

"$root/tools/install-deps.sh"
# Trying needs no test packages: the tests are left out of the build, unless
# build/ is a build with its tests already (tools/test.sh), which stays one.
testing=-DBUILD_TESTING=OFF
if grep -q '^BUILD_TESTING:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  testing=
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $testing >/dev/null
cmake --build "$build" --target vok-dos32-bash -j"$(nproc)"

# The function runs this program, whatever an installed vok may be called.
export VOK_PROGRAM="$build/editions/programs/vok-dos32-bash"
export VOKHOME="${VOKHOME:-$build/vokhome}"
mkdir -p "$VOKHOME"

cat <<EOF

A bash with the vok function. Try:
  vok -s           scan your home directory into the tree file
  vok PATTERN      go to the directory whose name matches PATTERN
  vok -            back to the directory vok took you to before
  vok -h           every option
The data files are in $VOKHOME. Type exit to leave.

EOF
exec bash --rcfile "$root/shell/vokrc.bash" -i
