# `cmake --install build --prefix <dir>` lays the program out as a Linux distribution does:
# the executable in bin/, its architecture-independent files (translations, alarm sound, guide)
# in share/qv-tovra/, where it looks for them when they are not beside it, and the desktop
# integration (entry, icons, AppStream metadata, manual page) in the freedesktop places.
# The Debian package (cmake/Package.cmake) is made from these same rules.
include(GNUInstallDirs)
set(TOVRA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/qv-tovra)
set(TOVRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qv-tovra)
# Directories made by the install are world-readable whatever the umask of who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tovra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ DESTINATION ${TOVRA_SHARE_DIR}
        FILES_MATCHING PATTERN "*.lng" PATTERN "alarm.mp3"
        PATTERN "CMakeFiles" EXCLUDE PATTERN "help" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/help DESTINATION ${TOVRA_SHARE_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/qv-tovra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/org.example.qv_tovra.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Compressed without a time stamp, so that the same sources give the same package.
find_program(TOVRA_GZIP gzip REQUIRED)
set(TOVRA_MAN_GZ ${CMAKE_BINARY_DIR}/man/tovra.1.gz)
set(TOVRA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_command(
    OUTPUT ${TOVRA_MAN_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${TOVRA_GZIP} -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/resources/man/tovra.1
            ${TOVRA_MAN_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/man/tovra.1
    VERBATIM)
add_custom_command(
    OUTPUT ${TOVRA_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "${TOVRA_GZIP} -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/resources/debian/changelog
            ${TOVRA_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog
    VERBATIM)
add_custom_target(tovra_docs ALL DEPENDS ${TOVRA_MAN_GZ} ${TOVRA_CHANGELOG_GZ})
install(FILES ${TOVRA_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${TOVRA_CHANGELOG_GZ}
        DESTINATION ${TOVRA_DOC_DIR})

# The prefix is known only now (--prefix may differ from the configured one), and the desktop
# entry names the program by its full path: bin/ need not be on the user's PATH.
install(CODE "
    set(TOVRA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(TOVRA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(TOVRA_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/resources/desktop/qv-tovra.desktop.in\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")
