# Tests of the cross build: GoogleTest built from the sources Debian ships (it names its
# targets GTest::* itself), and every test
# executable run under Wine in a prefix of the build tree's own (scripts/wine-run.sh).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(INSTALL_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# One word: test discovery at test time does not split a list-valued emulator.
set(TOVRA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
file(CONFIGURE OUTPUT ${TOVRA_WINE_RUN} CONTENT
    "#!/bin/sh\nexec '${PROJECT_SOURCE_DIR}/scripts/wine-run.sh' '${CMAKE_BINARY_DIR}/wine' \"$@\"\n")
file(CHMOD ${TOVRA_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVRA_WINE_RUN})
# Listing the cases runs Wine: at test time, inside the Wine session of the test round, not
# during the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
