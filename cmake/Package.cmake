# `make deb`: a Debian binary package made by CPack from the install rules of Install.cmake,
# installed under /usr. The executable is stripped on the way in; its debug information is not
# shipped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv-tovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "QV Tovra developers <maintainers@qv-tovra.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://qv-tovra.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "break reminder that shows the minutes to the next rest in the tray")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QV Tovra protects the eyesight of people who work at a screen all day. It
divides the day into alternating work and rest periods and shows the minutes
left as the face of its tray icon. At each switch it alerts the user with a
message box or a desktop notification, a sound and a blinking icon, and can
switch the monitor off during the rest. It pauses by itself while keyboard
and mouse are idle.")
# The libraries the executable links are found by dpkg-shlibdeps. SDL2 and SDL2_mixer are
# opened at run time, the Wayland platform plugin is loaded by Qt, and xdg-open shows the
# guide and the web pages: none of these can be seen in the executable.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libsdl2-mixer-2.0-0, qt6-wayland, xdg-utils")
# DESTDIR staging: the install rules see the real prefix /usr, which the desktop entry names.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
