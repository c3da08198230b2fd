# The PNG sizes of the program's icon, drawn from its one SVG at build time, for trays, menus
# and software centres that take no scalable icon. Included from resources/, so that the
# embedded window icon can depend on one of them.
set(TOVRA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TOVRA_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/desktop/qv-tovra.svg)
set(TOVRA_ICON_ROOT ${CMAKE_BINARY_DIR}/icons/hicolor)
find_program(TOVRA_RSVG_CONVERT rsvg-convert)
if(NOT TOVRA_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (package librsvg2-bin) draws the icons; run scripts/install-deps.sh")
endif()
set(TOVRA_ICON_PNGS)
foreach(size ${TOVRA_ICON_SIZES})
    set(png ${TOVRA_ICON_ROOT}/${size}x${size}/apps/qv-tovra.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVRA_ICON_ROOT}/${size}x${size}/apps
        COMMAND ${TOVRA_RSVG_CONVERT} --width ${size} --height ${size} --format png
                --output ${png} ${TOVRA_ICON_SVG}
        DEPENDS ${TOVRA_ICON_SVG}
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
    list(APPEND TOVRA_ICON_PNGS ${png})
endforeach()
add_custom_target(tovra_icons ALL DEPENDS ${TOVRA_ICON_PNGS})
# The settings window's icon when no icon theme has the program's (a build run in place).
tovra_embed(resources TOVRA_ICON ${TOVRA_ICON_ROOT}/64x64/apps/qv-tovra.png)
