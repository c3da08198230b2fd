# cmake -DVERSION= -DMAJOR= -DMINOR= -DPATCH= -DTWEAK= -DDKLANG_CONSTS= -DFORM1=
#       -DFORM1_LANGDATA= -DICON= -DMANIFEST_IN= -DMANIFEST= -DRC_IN= -DRC= -P MakeRc.cmake
# Writes the program's resource script and manifest from their templates.
set(PROJECT_VERSION ${VERSION})
set(PROJECT_VERSION_MAJOR ${MAJOR})
set(PROJECT_VERSION_MINOR ${MINOR})
set(PROJECT_VERSION_PATCH ${PATCH})
set(PROJECT_VERSION_TWEAK ${TWEAK})
set(TOVRA_DKLANG_CONSTS ${DKLANG_CONSTS})
set(TOVRA_FORM1 ${FORM1})
set(TOVRA_FORM1_LANGDATA ${FORM1_LANGDATA})
set(TOVRA_ICON ${ICON})
set(TOVRA_MANIFEST ${MANIFEST})
configure_file(${MANIFEST_IN} ${MANIFEST} @ONLY)
configure_file(${RC_IN} ${RC} @ONLY)
# Newer than the templates, as the build tool expects of what a step made.
file(TOUCH ${MANIFEST} ${RC})
