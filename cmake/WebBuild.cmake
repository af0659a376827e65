# The browser build: the same sources compiled with emscripten to WebAssembly, for the web site
# (src/main/web) and for the tests, the scenario runner and the benchmarks run under node. Its C
# and C++ libraries come from one prefix built from Debian's source packages by
# scripts/build-web-deps.sh (-DMORVANTA_WEB_LIBS=PREFIX).
set(MORVANTA_WEB_LIBS "" CACHE PATH "The prefix of the web build's libraries (scripts/build-web-deps.sh)")
if(NOT MORVANTA_WEB_LIBS OR NOT EXISTS ${MORVANTA_WEB_LIBS}/web-libs.cmake)
    message(FATAL_ERROR "The web build needs its libraries: run scripts/build-web-deps.sh and "
                        "pass the prefix it prints as -DMORVANTA_WEB_LIBS=PREFIX")
endif()
include(${MORVANTA_WEB_LIBS}/web-libs.cmake)
# The cards' tracker data is made by morvanta-target, a tool of the build machine: the web build
# ships a native build's (scripts/build-web.sh makes it first).
set(MORVANTA_HOST_RAW_DIR "" CACHE PATH "A native build's share/morvanta/raw, with the cards' tracker data")
if(NOT EXISTS ${MORVANTA_HOST_RAW_DIR}/trex.mtd OR NOT EXISTS ${MORVANTA_HOST_RAW_DIR}/spinosaurus.mtd)
    message(FATAL_ERROR "The web build ships the cards' tracker data: build the native target "
                        "morvanta_trackers and pass its BUILD/share/morvanta/raw as "
                        "-DMORVANTA_HOST_RAW_DIR (scripts/build-web.sh does both)")
endif()

# C++ exceptions are off by default in emscripten; the app's code and its libraries use them.
# Wasm SIMD: every browser the app targets has it, and the tracker's image work needs it.
add_compile_options(-fexceptions -msimd128)
# This toolchain's libc++ (13) has the coroutine types in <experimental/coroutine> only, which its
# clang (14) takes with a warning that they move to <coroutine> (engine/Coroutine.h picks them).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# emcc runs its JavaScript optimizer in node, which finds Debian's modules only with NODE_PATH.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Programs run under node (tests, the scenario runner, benchmarks) see the machine's own files.
# This toolchain's output runs in Debian's node only with its modules' folder and without node's
# own fetch.
find_program(MORVANTA_NODE node REQUIRED)
set(MORVANTA_NODE_RUNNER ${CMAKE_BINARY_DIR}/bin/node-run)
file(WRITE ${MORVANTA_NODE_RUNNER}
     "#!/bin/sh\n# Runs a program of the web build under node.\n"
     "# Its shipped files are the build's own, as for a native program run from the build.\n"
     ": \"\${MORVANTA_SHARE_DIR:=${CMAKE_BINARY_DIR}/share/morvanta}\"\n"
     "export MORVANTA_SHARE_DIR\n"
     "NODE_PATH=/usr/share/nodejs exec ${MORVANTA_NODE} --no-experimental-fetch \"$@\"\n")
file(CHMOD ${MORVANTA_NODE_RUNNER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANTA_NODE_RUNNER})

# Makes `target` a program for node: the real file system, the process's exit code, and a
# command of the same name in BUILD/bin that runs it (for scripts that run programs by path).
function(morvanta_node_program target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/node-env.js")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/node-env.js)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    get_target_property(_name ${target} OUTPUT_NAME)
    if(NOT _name)
        set(_name ${target})
    endif()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/${_name}
         CONTENT "#!/bin/sh\nexec ${MORVANTA_NODE_RUNNER} $<TARGET_FILE:${target}> \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
endfunction()
