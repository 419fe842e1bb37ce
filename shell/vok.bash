# The shell function `vok` for bash and zsh: it runs the bash edition of the
# program, then sources the go-script "vok.go" that the program wrote, which
# moves this shell. Source this file from ~/.bashrc or ~/.zshrc:
#
#   . /path/to/vok.bash
#
# The program is $VOK_PROGRAM when that is set, else the program named in the
# function (the installed one, in the copy that the install puts in place;
# vok-dos32-bash on PATH in the source tree).
# The script is "vok.go" in $VOKHOME, else in $HOME, as the program writes it;
# a variable that is set but empty counts as unset. The script is removed
# before the program runs and sourced only when the program ended with status
# 0 and wrote it anew, so a script left by an earlier run never acts. (With
# -G PATH the program writes its script elsewhere; the function then sources
# nothing.)
#
# A pattern is the program's to expand, not the shell's: `vok D*` must reach
# the program as D*, whatever files the current directory holds. So `vok` is
# also an alias that turns the shell's file-name expansion off for the words
# that follow it: zsh's `noglob`, and in bash `set -f` before the words are
# expanded, which the function undoes at once (unless it was on already).
# Aliases act only where the shell expands them (interactive shells); a
# script that calls the function quotes its wildcards. In bash, the alias
# starts a list of commands of its own: `a && vok x` runs vok whatever a did
# (write `a && { vok x; }`), and a `vok` in a pipeline restores the option
# only in its own subshell, so the shell's next `vok` restores it there.

# The alias, when this file is sourced again, would turn the definition below
# into nonsense.
unalias vok 2>/dev/null

vok() {
  # set by the bash alias: the shell's options before its `set -f`
  if [ -n "${vok_options_before+set}" ]; then
    case $vok_options_before in
      *f*) ;;
      *) set +f ;;
    esac
    unset vok_options_before
  fi
  local vok_program vok_dir vok_script vok_rc
  # the install writes the path of the installed program here
  vok_program=vok-dos32-bash
  if [ -n "${VOK_PROGRAM-}" ]; then
    vok_program=$VOK_PROGRAM
  fi
  vok_dir=${VOKHOME:-${HOME-}}
  if [ -z "$vok_dir" ]; then
    # No program-file directory: there is no script to look for.
    command "$vok_program" "$@"
    return
  fi
  vok_script="$vok_dir/vok.go"
  command rm -f -- "$vok_script" 2>/dev/null
  if [ -e "$vok_script" ] || [ -L "$vok_script" ]; then
    echo "vok: cannot remove the old $vok_script" >&2
    return 1
  fi
  command "$vok_program" "$@"
  vok_rc=$?
  if [ "$vok_rc" -ne 0 ] || [ ! -f "$vok_script" ]; then
    return "$vok_rc"
  fi
  . "$vok_script"
}

if [ -n "${ZSH_VERSION-}" ]; then
  alias vok='noglob vok'
else
  # the options are recorded unless a vok in a pipeline left them recorded
  alias vok='vok_options_before=${vok_options_before-$-}; set -f; vok'
fi
