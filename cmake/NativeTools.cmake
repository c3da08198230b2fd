# A cross build cannot run its own generators: they are built for the build machine, as a
# project of their own, and imported under the names the resource rules use.
include(ExternalProject)
set(TOVRA_NATIVE_TOOLS_DIR ${CMAKE_BINARY_DIR}/native-tools)
set(TOVRA_NATIVE_TOOLS tovra_embed_tool tovra_gen_dklang_consts tovra_gen_langdata)
set(TOVRA_NATIVE_TOOL_FILES)
foreach(t ${TOVRA_NATIVE_TOOLS})
    list(APPEND TOVRA_NATIVE_TOOL_FILES ${TOVRA_NATIVE_TOOLS_DIR}/tools/${t})
endforeach()
ExternalProject_Add(tovra_native_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${TOVRA_NATIVE_TOOLS_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    # The generators' sources change now and then; their own build knows when to rebuild.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${TOVRA_NATIVE_TOOL_FILES}
    INSTALL_COMMAND "")
foreach(t ${TOVRA_NATIVE_TOOLS})
    add_executable(${t} IMPORTED GLOBAL)
    set_target_properties(${t} PROPERTIES IMPORTED_LOCATION ${TOVRA_NATIVE_TOOLS_DIR}/tools/${t})
endforeach()
