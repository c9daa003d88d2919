# Installation: the executables into bin, the bundled data into
# share/orvellacite (where an installed executable looks for it, beside
# its own folder), the man pages into share/man/man1. The layout is fixed
# relative to the prefix so that an installed copy can be moved as a whole.
set(ORV_EXECUTABLES orvellacite orvellacite-batch orvellacite-mkbank orvellacite-mkdict
    orvellacite-mkmat orvellacite-evaluate orvellacite-train)

install(TARGETS ${ORV_EXECUTABLES} RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/data/PREP16_6.wrk ${PROJECT_SOURCE_DIR}/data/accep.mat
        ${PROJECT_SOURCE_DIR}/data/donor.mat ${PROJECT_SOURCE_DIR}/data/extended.model
        DESTINATION share/orvellacite)

# Man pages made from each executable's --help and --version by help2man,
# into build/man/, when help2man is there.
set(ORV_MAN_SUMMARY_orvellacite "mark protein-coding blocks of DNA and assemble a gene model")
set(ORV_MAN_SUMMARY_orvellacite-batch "analyse sequence files as the program does, with no one at the keyboard")
set(ORV_MAN_SUMMARY_orvellacite-mkbank "build a sequence bank from GenBank and EMBL flat files")
set(ORV_MAN_SUMMARY_orvellacite-mkdict "build the hexamer dictionary from protein sequences")
set(ORV_MAN_SUMMARY_orvellacite-mkmat "build the splice-site matrices from annotated flat files")
set(ORV_MAN_SUMMARY_orvellacite-evaluate "measure dictionaries and matrices against annotated genes")
set(ORV_MAN_SUMMARY_orvellacite-train "build the extended analysis's model file")

find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(ORV_MAN_PAGES "")
  foreach(exe ${ORV_EXECUTABLES})
    set(page ${CMAKE_BINARY_DIR}/man/${exe}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --section=1 --name=${ORV_MAN_SUMMARY_${exe}}
              --output=${page} $<TARGET_FILE:${exe}>
      DEPENDS ${exe}
      COMMENT "Man page ${exe}.1"
      VERBATIM)
    list(APPEND ORV_MAN_PAGES ${page})
  endforeach()
  add_custom_target(man ALL DEPENDS ${ORV_MAN_PAGES})
  install(FILES ${ORV_MAN_PAGES} DESTINATION share/man/man1)
else()
  message(STATUS "help2man not found: no man pages (scripts/setup installs it)")
endif()
