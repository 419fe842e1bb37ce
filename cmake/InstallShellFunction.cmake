# Run by `cmake --install`: puts shell/vok.bash in place with the path of the
# installed vok-dos32-bash written into its function, so that the one line a
# user adds to the shell's rc file is all that is needed, whether or not the
# program's folder is on PATH. The prefix is known only now (it may be given
# to `cmake --install --prefix`), which is why this is not done when the
# build is configured.
#
# Set by the install code before this script: VOK_SHELL_SOURCE (the file),
# VOK_BINDIR and VOK_DATADIR (the install folders, relative to the prefix
# or absolute) and VOK_STAGE (a folder of the build for the finished file).

function(vok_install_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

vok_install_dir(vok_bindir "${VOK_BINDIR}")
vok_install_dir(vok_datadir "${VOK_DATADIR}")

# The one line of the function that names the program when VOK_PROGRAM is not
# set; the path goes in as one single-quoted shell word.
set(vok_line "  vok_program=vok-dos32-bash\n")
file(READ "${VOK_SHELL_SOURCE}" vok_text)
string(FIND "${vok_text}" "${vok_line}" vok_at)
if(vok_at EQUAL -1)
  message(FATAL_ERROR "${VOK_SHELL_SOURCE} holds no line \"vok_program=vok-dos32-bash\" to set the installed program in")
endif()
string(REPLACE "'" "'\\''" vok_quoted "${vok_bindir}/vok-dos32-bash")
string(REPLACE "${vok_line}" "  vok_program='${vok_quoted}'\n" vok_text "${vok_text}")

file(WRITE "${VOK_STAGE}/vok.bash" "${vok_text}")
file(INSTALL DESTINATION "${vok_datadir}/vok" TYPE FILE FILES "${VOK_STAGE}/vok.bash")
