# What the Windows build ships, made by every build of the Windows tree (targets of ALL):
#   qv-tovra-<version>-win64.zip        tovra.exe, the translations, alarm.mp3 and help.chm,
#                                       to unpack anywhere and run from there;
#   qv-tovra-<version>-win64-setup.exe  a per-user installer made by makensis from
#                                       resources/win32/installer.nsi.in.
# Both take the files from the build tree's bin/, where the program finds them when it runs.
set(TOVRA_WIN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(TOVRA_WIN_ZIP ${CMAKE_BINARY_DIR}/qv-tovra-${TOVRA_WIN_VERSION}-win64.zip)
set(TOVRA_WIN_SETUP ${CMAKE_BINARY_DIR}/qv-tovra-${TOVRA_WIN_VERSION}-win64-setup.exe)

if(NOT TARGET help_chm)
    message(WARNING "No help.chm (chmcmd missing): the Windows zip and installer are not made")
    return()
endif()

# The translation files are listed once, where the build copies them.
get_directory_property(translations DIRECTORY ${PROJECT_SOURCE_DIR}/resources
    DEFINITION TOVRA_TRANSLATIONS)
set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(TOVRA_WIN_FILES tovra.exe)
foreach(f ${translations})
    get_filename_component(n ${f} NAME)
    list(APPEND TOVRA_WIN_FILES ${n})
endforeach()
list(APPEND TOVRA_WIN_FILES alarm.mp3 help.chm)
set(paths)
foreach(n ${TOVRA_WIN_FILES})
    list(APPEND paths ${bin}/${n})
endforeach()
set(producers tovra tovra_translations alarm_sound help_chm)

# Flat: unpacked into a folder of the user's choice, the program finds its files beside it.
add_custom_command(
    OUTPUT ${TOVRA_WIN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TOVRA_WIN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${TOVRA_WIN_ZIP} --format=zip ${TOVRA_WIN_FILES}
    WORKING_DIRECTORY ${bin}
    DEPENDS ${producers} ${paths}
    COMMENT "Packing ${TOVRA_WIN_ZIP}"
    VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${TOVRA_WIN_ZIP})

find_program(TOVRA_MAKENSIS makensis)
if(NOT TOVRA_MAKENSIS)
    message(WARNING "makensis (package nsis) not found: no Windows installer")
    return()
endif()

# The installer script lists the files it installs and removes, one line each.
set(TOVRA_NSIS_FILES "")
set(TOVRA_NSIS_DELETES "")
foreach(n ${TOVRA_WIN_FILES})
    string(APPEND TOVRA_NSIS_FILES "    File \"${bin}/${n}\"\n")
    string(APPEND TOVRA_NSIS_DELETES "    Delete \"$INSTDIR\\${n}\"\n")
endforeach()
set(TOVRA_NSIS_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(TOVRA_NSIS_ICON ${PROJECT_SOURCE_DIR}/resources/win32/tovra.ico)
set(script ${CMAKE_BINARY_DIR}/installer.nsi)
configure_file(${PROJECT_SOURCE_DIR}/resources/win32/installer.nsi.in ${script} @ONLY)
add_custom_command(
    OUTPUT ${TOVRA_WIN_SETUP}
    COMMAND ${TOVRA_MAKENSIS} -V2 -NOCD ${script}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${producers} ${paths} ${script} ${TOVRA_NSIS_LICENSE} ${TOVRA_NSIS_ICON}
    COMMENT "Making ${TOVRA_WIN_SETUP}"
    VERBATIM)
add_custom_target(windows_installer ALL DEPENDS ${TOVRA_WIN_SETUP})
