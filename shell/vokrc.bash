# An rc file for trying the bash edition straight from a build: it opens an
# interactive bash in which `vok` is the shell function of vok.bash.
#
#   bash --rcfile shell/vokrc.bash
#
# It reads ~/.bashrc first when there is one (so the prompt, aliases and
# settings are the user's own), then vok.bash from the folder of this file.
# The function runs $VOK_PROGRAM. When VOK_PROGRAM is not set, this file sets
# it to the vok-dos32-bash built in $VOK_BUILD_DIR (default: the folder
# "build" beside the shell folder) when it is there; otherwise the function
# finds vok-dos32-bash on PATH.

if [ -f "$HOME/.bashrc" ]; then
  . "$HOME/.bashrc"
fi

vok_shell_dir=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
. "$vok_shell_dir/vok.bash"

if [ -z "${VOK_PROGRAM:-}" ]; then
  vok_built="${VOK_BUILD_DIR:-$vok_shell_dir/../build}/editions/programs/vok-dos32-bash"
  if [ -x "$vok_built" ]; then
    VOK_PROGRAM=$(cd -- "$(dirname -- "$vok_built")" && pwd -P)/vok-dos32-bash
  fi
  unset vok_built
fi
unset vok_shell_dir
