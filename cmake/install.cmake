# What `cmake --install` puts where, under the GNU folder names: the two
# programs, the font with its licence (found by the programs as
# ../share/orx beside their bin folder), the Slurm scripts, the desktop
# entry with its icons, the manual pages compressed as Debian keeps them,
# and the documentation.

install(TARGETS orxtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/orx.fnt data/orx.fnt.LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/orx)
# Run from where they are installed (submit.sh submits the batch scripts
# beside it), so they stay together and executable, as in the source.
install(PROGRAMS scripts/slurm/submit.sh scripts/slurm/movie.sbatch scripts/slurm/render.sbatch
                 scripts/slurm/assemble.sbatch
        DESTINATION ${CMAKE_INSTALL_DATADIR}/orx/slurm)

# Manual pages: gzip -n, so that the package's bytes do not change with the
# time they were built.
set(ORX_MAN_PAGES man/orxtool.1)
if(TARGET orx)
  list(APPEND ORX_MAN_PAGES man/orx.6)
endif()
set(ORX_MAN_OUTPUTS)
foreach(page ${ORX_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz")
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/man"
                     COMMAND gzip -9nc "${CMAKE_CURRENT_SOURCE_DIR}/${page}" > ${out}
                     DEPENDS ${page} VERBATIM)
  list(APPEND ORX_MAN_OUTPUTS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

set(ORX_CHANGELOG "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT ${ORX_CHANGELOG}
                   COMMAND gzip -9nc "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog" > ${ORX_CHANGELOG}
                   DEPENDS packaging/changelog VERBATIM)
add_custom_target(orx_install_files ALL DEPENDS ${ORX_MAN_OUTPUTS} ${ORX_CHANGELOG})
# Made with the programs, so that a build of only them (as run.sh does) can
# still be installed.
add_dependencies(orxtool orx_install_files)
if(TARGET orx)
  add_dependencies(orx orx_install_files)
endif()

install(FILES README.md packaging/copyright ${ORX_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

if(TARGET orx)
  install(TARGETS orx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/orx.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
