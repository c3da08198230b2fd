# The user's guide: HTML pages copied beside the executable (help/index.html, opened by "Help"
# on Linux) and compiled into help.chm beside it (the Windows help file) by target help_chm.
set(TOVRA_HELP_PAGES index.html icon.html pause.html settings.html idle.html monitor.html
    languages.html files.html)
set(TOVRA_HELP_FILES ${TOVRA_HELP_PAGES} style.css)
set(TOVRA_HELP_SRC ${CMAKE_CURRENT_SOURCE_DIR}/help)
set(TOVRA_HELP_OUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help)
set(TOVRA_HELP_COPIES)
foreach(f ${TOVRA_HELP_FILES})
    add_custom_command(
        OUTPUT ${TOVRA_HELP_OUT}/${f}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVRA_HELP_OUT}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOVRA_HELP_SRC}/${f} ${TOVRA_HELP_OUT}/${f}
        DEPENDS ${TOVRA_HELP_SRC}/${f}
        VERBATIM)
    list(APPEND TOVRA_HELP_COPIES ${TOVRA_HELP_OUT}/${f})
endforeach()
add_custom_target(tovra_help ALL DEPENDS ${TOVRA_HELP_COPIES})

find_program(TOVRA_CHMCMD chmcmd)
if(TOVRA_CHMCMD)
    # chmcmd writes beside its project file, so it runs on a copy in the build tree.
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/help-chm)
    set(TOVRA_HELP_CHM ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help.chm)
    set(sources)
    foreach(f ${TOVRA_HELP_FILES} help.hhp toc.hhc)
        list(APPEND sources ${TOVRA_HELP_SRC}/${f})
    endforeach()
    add_custom_command(
        OUTPUT ${TOVRA_HELP_CHM}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${stage}
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${TOVRA_CHMCMD} --no-html-scan help.hhp
        COMMAND ${CMAKE_COMMAND} -E copy ${stage}/help.chm ${TOVRA_HELP_CHM}
        DEPENDS ${sources}
        COMMENT "Compiling help.chm"
        VERBATIM)
    add_custom_target(help_chm ALL DEPENDS ${TOVRA_HELP_CHM})
else()
    message(STATUS "chmcmd (package fp-utils) not found: no help.chm")
endif()
