# The shell function `vok` for bash and zsh: it runs the bash edition of the
# program, then sources the go-script "vok.go" that the program wrote, which
# moves this shell. Source this file from ~/.bashrc or ~/.zshrc:
#
#   . /path/to/vok.bash
#
# The program is $VOK_PROGRAM when that is set, else vok-dos32-bash on PATH.
# The script is "vok.go" in $VOKHOME, else in $HOME, as the program writes it.
# It is removed before the program runs and sourced only when the program
# ended with status 0 and wrote it anew, so a script left by an earlier run
# never acts. (With -G PATH the program writes its script elsewhere; the
# function then sources nothing.)

vok() {
  local vok_program="${VOK_PROGRAM:-vok-dos32-bash}" vok_script vok_rc
  if [ -z "${VOKHOME+set}${HOME+set}" ]; then
    # No program-file directory: there is no script to look for.
    command "$vok_program" "$@"
    return
  fi
  vok_script="${VOKHOME-$HOME}/vok.go"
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
