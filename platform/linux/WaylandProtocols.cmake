# Client code of the Wayland protocols the idle-time and monitor-power services speak, made by
# wayland-scanner at build time. The wlroots power protocol ships with no Debian package, so its
# definition lives beside this file.
enable_language(C)
pkg_check_modules(TOVRA_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(TOVRA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(TOVRA_WAYLAND_SCANNER wayland-scanner wayland_scanner)
find_package(PlasmaWaylandProtocols REQUIRED)

set(TOVRA_WAYLAND_XML
    ${TOVRA_WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml
    ${PLASMA_WAYLAND_PROTOCOLS_DIR}/idle.xml
    ${PLASMA_WAYLAND_PROTOCOLS_DIR}/dpms.xml
    ${CMAKE_CURRENT_SOURCE_DIR}/protocols/wlr-output-power-management-unstable-v1.xml)
set(TOVRA_WAYLAND_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/wayland)
file(MAKE_DIRECTORY ${TOVRA_WAYLAND_GENERATED})
set(TOVRA_WAYLAND_SOURCES)
foreach(xml ${TOVRA_WAYLAND_XML})
    get_filename_component(name ${xml} NAME_WE)
    # Plasma's names are too plain to stand alone in an include folder.
    if(xml MATCHES "plasma-wayland-protocols")
        set(name "kde-${name}")
    endif()
    set(header ${TOVRA_WAYLAND_GENERATED}/${name}-client-protocol.h)
    set(code ${TOVRA_WAYLAND_GENERATED}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
        COMMAND ${TOVRA_WAYLAND_SCANNER} client-header ${xml} ${header}
        COMMAND ${TOVRA_WAYLAND_SCANNER} private-code ${xml} ${code}
        DEPENDS ${xml} VERBATIM)
    list(APPEND TOVRA_WAYLAND_SOURCES ${header} ${code})
endforeach()
add_library(wayland_protocols STATIC ${TOVRA_WAYLAND_SOURCES})
target_include_directories(wayland_protocols PUBLIC ${TOVRA_WAYLAND_GENERATED})
target_link_libraries(wayland_protocols PUBLIC PkgConfig::TOVRA_WAYLAND)
